#pragma once
// The one place that makes a tab page of the main window: a display frame
// wired to the window that holds it.

class QWidget;

QWidget *createPage(QWidget *parent);
