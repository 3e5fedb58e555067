#pragma once
// The web host: the program started with WebHost::Switch runs no window of its
// own, only the browsers the program asks for, each drawn into a window of the
// program's. It ends when the program closes the connection or ends it.
int RunWebHost(int argc, char *argv[]);

// Whether argv asks for the web host.
bool IsWebHostStart(int argc, char *argv[]);
