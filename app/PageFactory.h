#pragma once
// The one place that makes a tab page of the main window, so that the
// display frame replaces the plain page here and nowhere else.

class QWidget;

QWidget *createPage(QWidget *parent);
