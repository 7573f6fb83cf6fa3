// gifgen preview sheets: pictures magnified into PNG files, to be looked at.
#pragma once

#include "picture.h"

// Every picture side by side on grey, its transparent pixels shown as a checker.
bool GG_Sheet(const std::string& path, int scale, const std::vector<GG_Picture>& pictures);

// Two screens as the program composes them from the sources in sourcedir: the world
// with the menu bar at start (plus a few objects, rods and pins), and the save page
// beside it at x 248; only the part x0, y0, w, h of that 488 x 320 sheet is written.
bool GG_Mock(const std::string& path, int scale, const std::string& sourcedir, int x0 = 0, int y0 = 0,
             int w = 488, int h = 320);
