// Code page conversion with iconv and case mapping with the C.UTF-8 locale.
#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

#include <iconv.h>
#include <locale.h>
#include <wctype.h>

#include "platform/Text.h"
#include "platform/Utf8.h"

namespace platform {
namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

std::string CodePageName() {
  const char* name = std::getenv("VARNEL_CODEPAGE");
  return name != nullptr && *name != '\0' ? name : "CP1252";
}

// One pair of converters per thread, reopened when VARNEL_CODEPAGE names another code page.
class Converters {
 public:
  ~Converters() { Close(); }

  iconv_t ToUtf8() { return Get(true); }
  iconv_t FromUtf8() { return Get(false); }

 private:
  iconv_t Get(bool toUtf8) {
    std::string name = CodePageName();
    if (name != codePage_) {
      Close();
      codePage_ = name;
    }
    iconv_t& cd = toUtf8 ? toUtf8_ : fromUtf8_;
    if (cd == kNoConverter) {
      cd = toUtf8 ? iconv_open("UTF-8", codePage_.c_str()) : iconv_open(codePage_.c_str(), "UTF-8");
      if (cd == kNoConverter) {
        throw std::runtime_error("cannot convert text of code page '" + codePage_ +
                                 "': " + std::system_category().message(errno));
      }
    }
    iconv(cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial shift state
    return cd;
  }

  void Close() {
    if (toUtf8_ != kNoConverter) iconv_close(toUtf8_);
    if (fromUtf8_ != kNoConverter) iconv_close(fromUtf8_);
    toUtf8_ = fromUtf8_ = kNoConverter;
  }

  std::string codePage_;
  iconv_t toUtf8_ = kNoConverter;
  iconv_t fromUtf8_ = kNoConverter;
};

thread_local Converters converters;

// Runs iconv over `in`; at each sequence it cannot convert, `onInvalid` appends a
// substitute to `out` and returns how many input bytes to skip.
template <typename OnInvalid>
std::string Convert(iconv_t cd, std::string_view in, std::size_t initialSize, OnInvalid onInvalid) {
  std::string out(initialSize < 16 ? 16 : initialSize, '\0');
  std::size_t used = 0;
  char* inPtr = const_cast<char*>(in.data());
  std::size_t inLeft = in.size();
  bool flushing = false;
  for (;;) {
    char* outPtr = out.data() + used;
    std::size_t outLeft = out.size() - used;
    std::size_t result = flushing ? iconv(cd, nullptr, nullptr, &outPtr, &outLeft)
                                  : iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    used = static_cast<std::size_t>(outPtr - out.data());
    if (result != static_cast<std::size_t>(-1)) {
      if (flushing) break;
      flushing = true;
      continue;
    }
    const int error = errno;
    if (error == E2BIG) {
      out.resize(out.size() * 2);
    } else if (error == EILSEQ || error == EINVAL) {
      out.resize(used);
      std::size_t skip = onInvalid(out, std::string_view(inPtr, inLeft));
      used = out.size();
      out.resize(used + inLeft + 16);
      inPtr += skip;
      inLeft -= skip;
    } else {
      throw std::runtime_error("cannot convert text: " + std::system_category().message(error));
    }
  }
  out.resize(used);
  return out;
}

locale_t UnicodeLocale() {
  static const locale_t locale = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (l == static_cast<locale_t>(0)) {
      l = newlocale(LC_CTYPE_MASK, "en_US.UTF-8", static_cast<locale_t>(0));
    }
    return l;
  }();
  return locale;
}

}  // namespace

// Code pages are taken to be ASCII supersets, as every Windows ANSI code page is, so pure
// ASCII text passes through untouched.
std::string AnsiToUtf8(std::string_view ansi) {
  if (utf8::IsAscii(ansi)) return std::string(ansi);
  return Convert(converters.ToUtf8(), ansi, ansi.size() * 3,
                 [](std::string& out, std::string_view) -> std::size_t {
                   utf8::Append(out, utf8::kReplacement);  // a byte the code page leaves undefined
                   return 1;
                 });
}

std::string Utf8ToAnsi(std::string_view text) {
  if (utf8::IsAscii(text)) return std::string(text);
  return Convert(converters.FromUtf8(), text, text.size(),
                 [](std::string& out, std::string_view rest) -> std::size_t {
                   // Either a character the code page lacks or a broken sequence: one "?".
                   auto p = reinterpret_cast<const unsigned char*>(rest.data());
                   const auto start = p;
                   utf8::Decode(p, p + rest.size());
                   out += '?';
                   return static_cast<std::size_t>(p - start);
                 });
}

std::string UpperCase(std::string_view text) {
  if (utf8::IsAscii(text)) return utf8::AsciiUpperCase(text);
  std::string out;
  out.reserve(text.size() + 4);
  const locale_t locale = UnicodeLocale();
  auto p = reinterpret_cast<const unsigned char*>(text.data());
  const auto end = p + text.size();
  while (p != end) {
    const auto start = p;
    char32_t cp = utf8::Decode(p, end);
    if (cp == utf8::kInvalid) {
      // Not text: kept as it is, so that two different broken names stay different.
      out.append(reinterpret_cast<const char*>(start), static_cast<std::size_t>(p - start));
      continue;
    }
    if (cp < 0x80) {
      out += utf8::AsciiUpper(static_cast<char>(cp));
      continue;
    }
    if (locale != static_cast<locale_t>(0)) {
      cp = static_cast<char32_t>(towupper_l(static_cast<wint_t>(cp), locale));
    }
    utf8::Append(out, cp);
  }
  return out;
}

}  // namespace platform
