#pragma once
// Which tile a page makes for the high-spec setting. OpenGL tiles cost more
// than painter tiles on a software OpenGL renderer (llvmpipe and kin: no
// GPU), where they drop pictures the painter tile shows; there the page
// makes painter tiles and the setting stays as the user chose it.
//
// GUI thread only.

#include "IDPWidget.h"

#include <QByteArray>

namespace tilekind {

// Whether a GL_RENDERER string names a renderer that draws on the CPU.
bool isSoftwareRenderer(const QByteArray &rendererName);

// GL_RENDERER of a context made with the tiles' surface format, asked once
// and remembered; empty when no context can be made.
QByteArray rendererName();

// The tile for a page: OPGL_WIDGET for the high-spec setting unless the
// renderer is a software one and the stand-in is on; ND_WIDGET otherwise.
IDPWidget::DISPLAY_TYPE pageTileType(bool highSpec);

// On by default; off makes OpenGL tiles on any renderer (their own tests,
// measurements of them).
void setSoftwareStandIn(bool on);
bool softwareStandIn();

} // namespace tilekind
