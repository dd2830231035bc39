#pragma once
// Which picture each dialog shows for an edition. The edition string is
// tested with case-sensitive substring tests, in a fixed order per place.

#include <QString>

// Login background behind the splash before it turns into the splash.
QString loginBackgroundPicture(const QString &edition);
// Full splash picture of the edition.
QString splashPicture(const QString &edition);
// Text logo of the login page.
QString loginLogoPicture(const QString &edition);
// Logo at the top of the about page.
QString aboutLogoPicture(const QString &edition);
// Logo next to the close question; empty keeps the default picture.
QString closeLogoPicture(const QString &edition);

// Default logo of the close dialog.
extern const char *const kDefaultCloseLogo;
