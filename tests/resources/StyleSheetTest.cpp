/*
 * Checks the application's style sheets as files on disk: which ones exist, whether Qt parses
 * them, and whether the pictures they name load. Qt reports a bad sheet only through its message
 * log, so warningsOf() installs a message handler for a while, applies the sheet to sample widgets
 * and returns what was logged. The names come from the resource list and the texts from
 * OPLAYER_CSS_DIR. Tests that need the pictures register the compiled resources first.
 */
#include <gtest/gtest.h>

#include "ResourceFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QStringList>
#include <QTabBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace style_sheet_test {

namespace {

// Global because a Qt message handler is a plain function and cannot carry an object. warningsOf()
// clears it at the start of each run.
QStringList g_warnings;

void collectWarnings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Keeps warnings and anything more severe; debug and info messages are dropped.
    if (type != QtDebugMsg && type != QtInfoMsg)
        g_warnings.append(message);
}

// Applies a sheet to the application and to a small window holding the
// kinds of widget the sheets style, polishes everything and returns the
// warnings Qt gave.
QStringList warningsOf(const QString &sheet)
{
    g_warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
    {
        // The widgets live in an inner scope, so they are destroyed while the handler is still
        // installed and warnings from their destruction are collected too.
        QMainWindow window;
        auto *central = new QWidget(&window);
        auto *layout = new QVBoxLayout(central);
        layout->addWidget(new QLabel(QStringLiteral("label")));
        layout->addWidget(new QPushButton(QStringLiteral("button")));
        auto *flat = new QPushButton;
        flat->setFlat(true);
        layout->addWidget(flat);
        layout->addWidget(new QLineEdit);
        auto *combo = new QComboBox;
        combo->addItems({QStringLiteral("a"), QStringLiteral("b")});
        layout->addWidget(combo);
        layout->addWidget(new QCheckBox(QStringLiteral("check")));
        layout->addWidget(new QSlider(Qt::Horizontal));
        layout->addWidget(new QTreeView);
        auto *tabs = new QTabBar;
        tabs->addTab(QStringLiteral("one"));
        layout->addWidget(tabs);
        // The window takes ownership of the central widget, and with it of the widgets in its
        // layout.
        window.setCentralWidget(central);
        window.setStyleSheet(sheet);
        QMessageBox box;
        box.setText(QStringLiteral("message"));
        box.setStyleSheet(sheet);
        qApp->setStyleSheet(sheet);
        // The window is never shown, and Qt otherwise polishes a widget only before its first
        // show. Without these calls the style rules might not be applied at all.
        for (QWidget *w : window.findChildren<QWidget *>())
            w->ensurePolished();
        window.ensurePolished();
        box.ensurePolished();
        window.grab(); // paints, which loads the pictures the sheet names
        // The application outlives this function, so its sheet is removed to keep it out of the
        // next run.
        qApp->setStyleSheet(QString());
    }
    qInstallMessageHandler(previous);
    return g_warnings;
}

// Gives an empty string when the file cannot be opened, which the parsing test treats as a
// failure.
QString readSheet(const QString &name)
{
    QFile file(QStringLiteral(OPLAYER_CSS_DIR) + QLatin1Char('/') + name);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// Cuts off the four characters of "css/", so "css/style.css" becomes "style.css", the form in
// which a folder listing gives it.
QStringList listedSheets()
{
    QStringList names;
    for (const ResourceEntry &entry : resourcetest::resourceList().entries) {
        if (entry.path.startsWith(QLatin1String("css/")))
            names.append(entry.path.mid(4));
    }
    return names;
}

} // namespace

// The sheets start-up looks for are all next to the program, and no other.
TEST(StyleSheets, EverySkinHasItsFileNextToTheProgram)
{
    QStringList listed = listedSheets();
    QStringList installed = QDir(QStringLiteral(OPLAYER_CSS_DIR)).entryList({QStringLiteral("*.css")}, QDir::Files);
    // The list and the folder have their own orders, so both are sorted before they are compared.
    // Equality then catches a missing file as well as an unlisted one.
    listed.sort();
    installed.sort();
    EXPECT_EQ(installed, listed);
    for (const char *name : {"style.css", "style_light.css", "style_gray.css", "style_navy.css", "style_zv.css",
                             "style_felo_s.css"})
        EXPECT_TRUE(listed.contains(QString::fromLatin1(name))) << name;
}

TEST(StyleSheets, EachParsesWithoutWarningWholeAndWindowPart)
{
    resourcetest::initResources();
    for (const QString &name : listedSheets()) {
        SCOPED_TRACE(qPrintable(name));
        const QString sheet = readSheet(name);
        ASSERT_FALSE(sheet.isEmpty());
        // Start-up gives the window only the text before this line.
        const QStringList parts = sheet.split(QStringLiteral("/***Resolution***/"));
        // Two parts mean that the marker occurs exactly once. The first part is tried separately
        // because a cut in the middle of a rule would leave a text that fails although the whole
        // sheet parses.
        EXPECT_EQ(parts.size(), 2);
        EXPECT_EQ(warningsOf(sheet), QStringList());
        EXPECT_EQ(warningsOf(parts.at(0)), QStringList());
    }
}

// The check above can fail: Qt does warn about a sheet it cannot parse.
TEST(StyleSheets, ABrokenSheetIsNoticed)
{
    EXPECT_FALSE(warningsOf(QStringLiteral("QLabel { color: red; ")).isEmpty());
}

TEST(StyleSheets, EveryPictureTheyNameLoads)
{
    resourcetest::initResources();
    // Captures the text up to the first closing bracket; trimmed() below removes the blanks, so
    // "url( :/A/x.png )" gives ":/A/x.png".
    static const QRegularExpression url(QStringLiteral("url\\(([^)]*)\\)"));
    int pictures = 0;
    for (const QString &name : listedSheets()) {
        auto matches = url.globalMatch(readSheet(name));
        while (matches.hasNext()) {
            const QString path = matches.next().captured(1).trimmed();
            EXPECT_FALSE(QImage(path).isNull()) << qPrintable(name + QLatin1String(": ") + path);
            ++pictures;
        }
    }
    // Guards against passing without having tested a single picture, for instance when the sheets
    // could not be read.
    EXPECT_GT(pictures, 0);
}

} // namespace style_sheet_test
