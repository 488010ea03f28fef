/*
 * Takes down both client libraries, the direct interface going first.
 */
#include "app/ClientSession.h"

#include "tcclient/TCDirectIntf.h"
#include "tcclient/TCIntf.h"

void EndClientSession() {
  UnloadTCDirectInterface();
  ReleaseTCInterface();
}
