// Preloaded into wine's 32-bit processes when they run under qemu-i386 (linux-user, 7.2),
// to undo three ways in which that qemu differs from the kernel. Built without headers or a
// C library of its own (-nostdlib): the few kernel definitions it needs are spelled out
// below, and it calls into the process's own libc. The x86-64 build is empty, so that
// wine's native 64-bit helpers load it quietly under the same LD_PRELOAD entry.
#if defined(__i386__)

typedef unsigned int size_t32;

extern void* dlsym(void* handle, const char* name);
extern long syscall(long number, ...);
extern int* __errno_location(void);
extern void* malloc(size_t32 size);
extern void free(void* block);
extern int pthread_key_create(unsigned* key, void (*destructor)(void*));
extern int pthread_setspecific(unsigned key, const void* value);

#define RTLD_NEXT ((void*)-1L)
#define MAP_FAILED ((void*)-1L)
#define MAP_FIXED_NOREPLACE 0x100000
#define EEXIST 17
#define EINVAL 22
#define SYS_munmap 91
#define SYS_mmap2 192
#define PAGE_SHIFT 12

// qemu treats MAP_FIXED_NOREPLACE as a mere hint and maps elsewhere when the address is
// taken, so wine's reservation of its fixed areas silently lands at the wrong place. The
// kernel's answer is EEXIST, and wine copes with that.
static void* MapNoReplace(void* addr, size_t32 length, int prot, int flags, int fd,
                          unsigned long long offset) {
  if ((offset & ((1u << PAGE_SHIFT) - 1)) != 0 || (offset >> PAGE_SHIFT) > 0xffffffffull) {
    *__errno_location() = EINVAL;
    return MAP_FAILED;
  }
  long result = syscall(SYS_mmap2, addr, length, prot, flags & ~MAP_FIXED_NOREPLACE, fd,
                        (unsigned long)(offset >> PAGE_SHIFT));
  if (result == -1) return MAP_FAILED;
  if ((void*)result != addr) {
    syscall(SYS_munmap, result, length);
    *__errno_location() = EEXIST;
    return MAP_FAILED;
  }
  return (void*)result;
}

typedef void* (*MmapFunction)(void*, size_t32, int, int, int, long);
typedef void* (*Mmap64Function)(void*, size_t32, int, int, int, long long);

void* mmap(void* addr, size_t32 length, int prot, int flags, int fd, long offset) {
  static MmapFunction next;
  if (flags & MAP_FIXED_NOREPLACE) {
    return MapNoReplace(addr, length, prot, flags, fd, (unsigned long)offset);
  }
  if (!next) next = (MmapFunction)dlsym(RTLD_NEXT, "mmap");
  return next(addr, length, prot, flags, fd, offset);
}

void* mmap64(void* addr, size_t32 length, int prot, int flags, int fd, long long offset) {
  static Mmap64Function next;
  if (flags & MAP_FIXED_NOREPLACE) {
    if (offset < 0) {
      *__errno_location() = EINVAL;
      return MAP_FAILED;
    }
    return MapNoReplace(addr, length, prot, flags, fd, (unsigned long long)offset);
  }
  if (!next) next = (Mmap64Function)dlsym(RTLD_NEXT, "mmap64");
  return next(addr, length, prot, flags, fd, offset);
}

// qemu delivers every fault with trap number -1 in the signal context, and wine decides
// by that number what happened: every page fault became an illegal instruction, so guard
// pages and access violations stopped working. Handlers for the fault signals are wrapped
// so that they see the number the kernel would have given, rebuilt from the signal and
// its si_code.
#define SIGILL 4
#define SIGTRAP 5
#define SIGBUS 7
#define SIGFPE 8
#define SIGSEGV 11
#define SIGNAL_COUNT 65
#define SA_SIGINFO 4
#define SEGV_MAPERR 1
#define SEGV_ACCERR 2
#define FPE_INTDIV 1
#define FPE_INTOVF 2
#define SI_KERNEL 0x80
#define SIG_DFL ((Handler)0)
#define SIG_IGN ((Handler)1)

// The i386 layouts of glibc's struct sigaction, siginfo_t's head and ucontext_t's head.
typedef void (*Handler)(int, void*, void*);
struct SigAction {
  Handler handler;
  unsigned long mask[32];
  int flags;
  void (*restorer)(void);
};
struct SigInfoHead {
  int signo;
  int errnum;
  int code;
};
struct UContextHead {
  unsigned long flags;
  void* link;
  void* stackPointer;
  int stackFlags;
  size_t32 stackSize;
  int gregs[19];
};
#define REG_TRAPNO 12

enum {
  kTrapDivide = 0,
  kTrapSingleStep = 1,
  kTrapBreakpoint = 3,
  kTrapInvalidOpcode = 6,
  kTrapProtection = 13,
  kTrapPageFault = 14,
  kTrapFpu = 16,
  kTrapAlignment = 17,
};

static Handler handlers[SIGNAL_COUNT];
static int handlerFlags[SIGNAL_COUNT];

static int Wrapped(int signal) {
  return signal == SIGSEGV || signal == SIGBUS || signal == SIGILL || signal == SIGFPE ||
         signal == SIGTRAP;
}

static int TrapNumber(int signal, int code) {
  switch (signal) {
    case SIGSEGV:
      return code == SEGV_MAPERR || code == SEGV_ACCERR ? kTrapPageFault : kTrapProtection;
    case SIGBUS:
      return kTrapAlignment;
    case SIGILL:
      return kTrapInvalidOpcode;
    case SIGFPE:
      return code == FPE_INTDIV || code == FPE_INTOVF ? kTrapDivide : kTrapFpu;
    default:
      return code == SI_KERNEL ? kTrapBreakpoint : kTrapSingleStep;
  }
}

static void FaultTrampoline(int signal, void* info, void* context) {
  struct UContextHead* uc = (struct UContextHead*)context;
  if (uc && info) {
    uc->gregs[REG_TRAPNO] = TrapNumber(signal, ((struct SigInfoHead*)info)->code);
  }
  // A handler installed without SA_SIGINFO takes only the signal; the extra arguments of
  // this cdecl call do it no harm.
  handlers[signal](signal, info, context);
}

typedef int (*SigactionFunction)(int, const struct SigAction*, struct SigAction*);

int sigaction(int signal, const struct SigAction* action, struct SigAction* old) {
  static SigactionFunction next;
  if (!next) next = (SigactionFunction)dlsym(RTLD_NEXT, "sigaction");
  if (signal <= 0 || signal >= SIGNAL_COUNT || !Wrapped(signal)) {
    return next(signal, action, old);
  }

  const Handler previous = handlers[signal];
  const int previousFlags = handlerFlags[signal];
  struct SigAction wrapped;
  const struct SigAction* installed = action;
  if (action && action->handler != SIG_DFL && action->handler != SIG_IGN) {
    wrapped.handler = FaultTrampoline;
    for (int i = 0; i < 32; ++i) wrapped.mask[i] = action->mask[i];
    wrapped.flags = action->flags | SA_SIGINFO;
    wrapped.restorer = action->restorer;
    installed = &wrapped;
    // Before the kernel sees the trampoline, which may run at once.
    handlers[signal] = action->handler;
    handlerFlags[signal] = action->flags;
  }
  const int result = next(signal, installed, old);
  if (result != 0) {
    handlers[signal] = previous;
    handlerFlags[signal] = previousFlags;
    return result;
  }
  // The caller sees its own handler, as if nothing stood between.
  if (old && old->handler == FaultTrampoline) {
    old->handler = previous;
    old->flags = (old->flags & ~SA_SIGINFO) | (previousFlags & SA_SIGINFO);
  }
  return result;
}

// qemu keeps one table of the thread-local GDT entries for all threads of a process, so
// whenever a thread reloads %gs (glibc's thread pointer) or %fs (wine's TEB), it gets the
// base of whichever thread wrote that entry last. Wine reloads both in every signal handler
// and when it resumes a context after an exception, qemu on every return from a signal:
// threads then ran on each other's TEB and TLS. The LDT is one table per process on a
// kernel too, so distinct entries there are correct under qemu. Each thread therefore gets
// an LDT entry of its own for %gs, and the free thread-local GDT entries are taken, so that
// wine finds none and gives each thread an LDT entry of its own for %fs, as it does on
// kernels without thread-local GDT entries. On a kernel all of this works the same.
#define SYS_modify_ldt 123
#define SYS_set_thread_area 243
#define SYS_sched_yield 158
#define LDT_WRITE 0x11
// Flat 32-bit data segment, limit in pages, "usable" set: the descriptor glibc asks for.
#define DESCRIPTOR_FLAGS 0x51
// Wine leaves LDT entries below 512 to libc when %gs is an LDT selector.
#define FIRST_GS_ENTRY 1
#define GS_ENTRY_COUNT 511

struct UserDesc {
  unsigned entry;
  unsigned base;
  unsigned limit;
  unsigned flags;
};

static unsigned usedEntries[(FIRST_GS_ENTRY + GS_ENTRY_COUNT + 31) / 32];
static unsigned nextEntry;
static unsigned releaseKey;
static int haveReleaseKey;

// Round robin, so that an entry freed by an ending thread, which still runs a little on
// it, is not handed out again at once.
static int AllocateGsEntry(void) {
  for (int tries = 0; tries < GS_ENTRY_COUNT; ++tries) {
    const unsigned entry =
        FIRST_GS_ENTRY + __atomic_fetch_add(&nextEntry, 1, __ATOMIC_RELAXED) % GS_ENTRY_COUNT;
    const unsigned bit = 1u << (entry % 32);
    if (!(__atomic_fetch_or(&usedEntries[entry / 32], bit, __ATOMIC_ACQ_REL) & bit)) {
      return (int)entry;
    }
  }
  return -1;
}

static void ReleaseGsEntry(void* value) {
  const unsigned entry = (unsigned)(unsigned long)value;
  __atomic_fetch_and(&usedEntries[entry / 32], ~(1u << (entry % 32)), __ATOMIC_RELEASE);
}

static unsigned ThreadPointer(void) {
  unsigned base;
  __asm__ volatile("movl %%gs:0, %0" : "=r"(base));  // glibc's TCB points to itself
  return base;
}

static void LoadGs(unsigned short selector) { __asm__ volatile("movw %0, %%gs" : : "r"(selector)); }

// Moves this thread's %gs to an LDT entry of its own with the same base; its entry, or -1
// when it stays where it is.
static int UsePrivateGs(void) {
  const unsigned base = ThreadPointer();
  const int entry = AllocateGsEntry();
  if (entry < 0) return -1;
  struct UserDesc desc = {(unsigned)entry, base, 0xfffff, DESCRIPTOR_FLAGS};
  if (syscall(SYS_modify_ldt, LDT_WRITE, &desc, sizeof desc) != 0) {
    ReleaseGsEntry((void*)(unsigned long)entry);
    return -1;
  }
  LoadGs((unsigned short)((entry << 3) | 7));  // LDT, ring 3
  return entry;
}

struct ThreadStart {
  void* (*routine)(void*);
  void* argument;
};

static void* StartThread(void* data) {
  const struct ThreadStart start = *(struct ThreadStart*)data;
  free(data);
  const int entry = UsePrivateGs();
  if (entry >= 0 && haveReleaseKey) {
    pthread_setspecific(releaseKey, (void*)(unsigned long)entry);
  }
  return start.routine(start.argument);
}

typedef int (*PthreadCreateFunction)(unsigned long*, const void*, void* (*)(void*), void*);

// The GDT selector glibc gave the first thread; 0 while threads keep it.
static unsigned short gdtGsSelector;
static int creating;

// glibc gives a new thread the GDT entry that the creating thread's %gs names, so the
// creating thread goes back to that entry, with its own base, while it creates one; the
// lock keeps two creations from sharing that entry.
int pthread_create(unsigned long* thread, const void* attributes, void* (*routine)(void*),
                   void* argument) {
  static PthreadCreateFunction next;
  if (!next) next = (PthreadCreateFunction)dlsym(RTLD_NEXT, "pthread_create");
  struct ThreadStart* start = gdtGsSelector ? (struct ThreadStart*)malloc(sizeof *start) : 0;
  if (!start) return next(thread, attributes, routine, argument);
  start->routine = routine;
  start->argument = argument;

  unsigned short own;
  __asm__ volatile("movw %%gs, %0" : "=r"(own));
  while (__atomic_exchange_n(&creating, 1, __ATOMIC_ACQUIRE)) syscall(SYS_sched_yield);
  struct UserDesc desc = {(unsigned)gdtGsSelector >> 3, ThreadPointer(), 0xfffff, DESCRIPTOR_FLAGS};
  syscall(SYS_set_thread_area, &desc);
  LoadGs(gdtGsSelector);
  const int result = next(thread, attributes, StartThread, start);
  LoadGs(own);
  __atomic_store_n(&creating, 0, __ATOMIC_RELEASE);
  if (result != 0) free(start);
  return result;
}

__attribute__((constructor)) static void MoveThreadPointers(void) {
  // Before wine starts: it chooses GDT or LDT for %fs once, by what it finds.
  unsigned short selector;
  __asm__ volatile("movw %%gs, %0" : "=r"(selector));
  if (selector & 4 || UsePrivateGs() < 0) return;
  gdtGsSelector = selector;
  haveReleaseKey = pthread_key_create(&releaseKey, ReleaseGsEntry) == 0;
  for (int i = 0; i < 3; ++i) {
    struct UserDesc taken = {0xffffffffu, 0, 0, DESCRIPTOR_FLAGS};
    if (syscall(SYS_set_thread_area, &taken) != 0) break;
  }
}

#endif
