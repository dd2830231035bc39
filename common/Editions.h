#pragma once
// Editions of the program (one build serves several resellers) and the
// product names that follow from them.

#include <QString>

// Edition string of an edition code, such as "standard(pro)" or "zv(lite)";
// every code outside the table gives "standard(lite)". Callers test the
// string for a key word ("pro", "zv", "fel_s", ...) with a plain,
// case-sensitive substring test.
QString editionStringForCode(int code);

// Product names of the running edition: folder under the home folder, upper
// case product name, settings file name. Built-in values "orva", "ORVA" and
// "orva_config.ini"; start-up replaces them once, before the first settings
// load. They are defined in the same translation unit as g_configuration and
// before it, so they exist when its constructor runs.
extern QString g_productFolder;
extern QString g_productName;
extern QString g_configFileName;

// Switch of the analysis feature. It is off in this program: load and save
// keep every analysis setting at its default, and the tile menus hide the
// analysis entries.
constexpr bool g_aiFeatureEnabled = false;
