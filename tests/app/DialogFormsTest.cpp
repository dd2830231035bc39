// The dialogs build their widgets from the Designer forms in app/: every
// widget and layout a form names exists on the dialog, of the form's class,
// so the forms open in Designer and the code addresses what they hold.

#include <gtest/gtest.h>

#include <QDialog>
#include <QFile>
#include <QLayout>
#include <QXmlStreamReader>

#include <functional>
#include <memory>

#include "CTimeoutMsg.h"
#include "Configuration.h"
#include "DialogTestSupport.h"
#include "OCDlgAbout.h"
#include "OCDlgAviConvertor.h"
#include "OCDlgCaptureMasking.h"
#include "OCDlgClose.h"
#include "OCDlgConfig.h"
#include "OCDlgLogin.h"
#include "OCMsgBox.h"
#include "TestSupport.h"

namespace dialog_forms_test {

using dialogtest::SettingsHomeTest;

namespace {

// One widget or layout element of a form. The test looks up name on the dialog and hands className
// to QObject::inherits().
struct FormObject {
    QString className;
    QString name;
    // Chooses the type findChild() searches for: a QLayout is no QWidget, so one lookup could not
    // serve both.
    bool layout = false;
};

struct Form {
    QString formClass;   // <class>: the generated class and the texts' context
    QString topName;     // the dialog's object name
    QList<FormObject> objects;
};

// Reads the form in one forward pass. The error text is written only on failure, so the caller
// passes a valid pointer to an empty string and tests that string afterwards; the returned form
// may then be empty or cut short.
Form readForm(const QString &path, QString *error)
{
    Form form;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot open ") + path;
        return form;
    }
    QXmlStreamReader xml(&file);
    // The first widget element is the dialog itself. It goes to topName and not into objects,
    // because findChild() searches only below the dialog and would not find it.
    bool top = true;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const auto tag = xml.name();
        // Only the first class element counts; one further down, such as that of a custom widget,
        // must not replace it.
        if (tag == QLatin1String("class") && form.formClass.isEmpty()) {
            form.formClass = xml.readElementText();
        } else if (tag == QLatin1String("widget") || tag == QLatin1String("layout")) {
            const QString cls = xml.attributes().value(QLatin1String("class")).toString();
            const QString name = xml.attributes().value(QLatin1String("name")).toString();
            if (top) {
                form.topName = name;
                top = false;
            } else {
                form.objects.append({cls, name, tag == QLatin1String("layout")});
            }
        }
    }
    // A parse error also makes atEnd() true, so the loop ends and the error shows only here.
    if (xml.hasError())
        *error = path + QStringLiteral(": ") + xml.errorString();
    return form;
}

class DialogFormsTest : public SettingsHomeTest
{
};

} // namespace

TEST_F(DialogFormsTest, EveryWidgetAndLayoutOfEachFormIsOnItsDialog)
{
    // Each maker runs inside the loop, so one dialog exists at a time.
    const struct {
        const char *file;
        std::function<QDialog *()> make;
    } cases[] = {
        {"ocmsgbox.ui", [] { return new OCMsgBox; }},
        {"TimeoutMsg.ui", [] { return new CTimeoutMsg(nullptr, QStringLiteral("Loading")); }},
        {"OCDlgConfig.ui", [] { return new OCDlgConfig(&g_configuration); }},
        {"LoginDialog.ui", [] { return new OCDlgLogin; }},
        {"OCDlgAbout.ui", [] { return new OCDlgAbout; }},
        {"OCDlgClose.ui", [] { return new OCDlgClose(&g_configuration); }},
        {"OCDlgAviConvertor.ui", [] { return new OCDlgAviConvertor; }},
        {"OCDlgCaptureMasking.ui", [] { return new OCDlgCaptureMasking; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        QString error;
        const Form form = readForm(testsupport::sourceDir() + QStringLiteral("/app/") + QLatin1String(c.file), &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        // The form's class names the dialog and is the context of its texts.
        EXPECT_EQ(form.formClass, form.topName);
        // At least two objects are asked for, since a form read as empty would pass the loop below
        // without a single check.
        ASSERT_GT(form.objects.size(), 1);

        std::unique_ptr<QDialog> dialog(c.make());
        EXPECT_EQ(dialog->objectName(), form.topName);
        for (const FormObject &object : form.objects) {
            // Both branches are cast to QObject so that the conditional has one type; the search
            // goes through all nesting levels.
            QObject *found = object.layout
                                 ? static_cast<QObject *>(dialog->findChild<QLayout *>(object.name))
                                 : static_cast<QObject *>(dialog->findChild<QWidget *>(object.name));
            ASSERT_NE(found, nullptr) << object.name.toStdString();
            // A subclass passes too: a QFrame on the dialog satisfies a form that says QWidget.
            EXPECT_TRUE(found->inherits(object.className.toLatin1().constData()))
                << object.name.toStdString() << " is a " << found->metaObject()->className()
                << ", the form says " << object.className.toStdString();
        }
    }
}

} // namespace dialog_forms_test
