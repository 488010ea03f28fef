// The DPI of a window, per monitor where the system offers it (Windows 10 1607 and later);
// the system DPI before that.
#pragma once

#include <windows.h>

int DpiForWindow(HWND window);
int SystemDpi();
// The window rect for a client rect at `dpi` (AdjustWindowRectExForDpi where available).
void AdjustWindowRectForDpi(RECT& rect, DWORD style, DWORD exStyle, int dpi);
