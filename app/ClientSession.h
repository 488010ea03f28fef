// The end of the client session, in the order the client needs: its second library goes
// before the first is released and unloaded.
#pragma once

// Unloads GPVCCore.Dll, then calls TCVcsRelease and unloads GPVMain.Dll.
void EndClientSession();
