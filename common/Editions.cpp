/*
 * Turns an edition code into its text by searching a fixed table from the top, with one fallback
 * text.
 */
#include "Editions.h"

namespace {

struct Edition {
    int code;
    const char *text;
};

const Edition kEditions[] = {
    {0, "standard(pro)"},
    {10, "standard(pro, ai)"},
    {70, "standard(mini)"},
    {200, "zv(pro)"},
    {210, "zv_fel_s(pro)"},
    {215, "zv_fel_s(lite)"},
    {217, "zv_fel_s(mini)"},
    {250, "zv(lite)"},
    {270, "zv(mini)"},
    {300, "yul(pro)"},
    {350, "yul(lite)"},
    {810, "pavix(lite)"},
    {820, "kb_marlo(lite), exDB"},
    {850, "wex(lite), exDB"},
    {860, "dorvo(pro)"},
};

} // namespace

QString editionStringForCode(int code)
{
    // Only exact codes match: 215 gives "zv_fel_s(lite)", while 216 runs through the whole table
    // to the fallback.
    for (const Edition &edition : kEditions) {
        if (edition.code == code)
            return QString::fromLatin1(edition.text);
    }
    return QStringLiteral("standard(lite)");
}
