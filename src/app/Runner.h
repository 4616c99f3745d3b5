#pragma once
// The program entry's work: reads the command line, sets up the kit and the sound for
// a window or a headless run, creates the main window and runs it.
int KorvaldMain(int argc, char** argv);
