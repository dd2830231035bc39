/*
 * Returns a null QString, which Qt also reports as empty.
 */
#include "StyleSheet.h"

QString currentStyleSheet()
{
    return QString();
}
