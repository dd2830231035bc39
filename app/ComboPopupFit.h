#pragma once
// Drop-down lists that open with every row in view.

class QWidget;

// Every drop-down list in `root` opens tall enough for all its rows (up to
// its most visible items and the screen). The list measures its rows before
// the popup takes its style and font; once they have it the rows came out
// taller, and the last one hid behind a scroll arrow.
void fitListPopups(QWidget *root);
