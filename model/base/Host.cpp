/*
 * Hands out one shared silent host, built on the first call.
 */
#include "model/base/Host.h"

NullHost& NullHost::Instance() {
  static NullHost host;
  return host;
}
