#pragma once
// Where the button pictures of the tile overlays come from. One rule for the
// information panel and the PTZ pad: an edition folder ("tamoro", "felo_s"),
// else the skin folder ("gray", "light"), else the double-size set, else the
// default folder. The top bar and the playback bar name their pictures
// directly.

#include <QIcon>
#include <QString>

// Resource path of `relative` (such as "ptz/ptz_up_p.png") under the picture
// set that the running edition and the settings select. The double-size set
// lives under ":/ORVA/images_2x/" with "_2x" before the extension; without
// `doubleSize` (the area editor's close button) the default folder serves then.
QString overlayPicturePath(const QString &relative, bool doubleSize = true);

// The picture at a resource path, or a null icon when there is no such
// resource, so that a missing picture leaves its button bare.
QIcon overlayIcon(const QString &resourcePath);

// The picture at a resource path with `text` written in its lower part, in
// the picture's own ink: the jump buttons' "10 s" in the chosen language.
// The picture itself leaves that part empty.
QIcon overlayIconWithText(const QString &resourcePath, const QString &text);
