// The platform pieces' window tests share the window tests' start-up: one QApplication,
// offscreen, on a desktop-sized screen.
#include "gui/app/GuiTestMain.cpp"
