#pragma once

#include "TestSupport.h"

#include <QCoreApplication>
#include <QTranslator>
#include <memory>

namespace frametest {

// The program's built translations, installed one at a time as the settings
// dialog's language does; gone with the guard, back to the sources' English.
struct Language {
    ~Language() { use(nullptr); }
    bool use(const char *code)
    {
        if (translator)
            QCoreApplication::removeTranslator(translator.get());
        translator.reset();
        if (code) {
            translator = std::make_unique<QTranslator>();
            if (!translator->load(QStringLiteral("oplayer_len_%1").arg(QLatin1String(code)),
                                  testsupport::binaryDir() + QStringLiteral("/app/res/lang")))
                return false;
            QCoreApplication::installTranslator(translator.get());
        }
        // Only the posted language events: nothing else may write the texts.
        QCoreApplication::sendPostedEvents();
        return true;
    }
    // What the language's file has for `source`, with the code it carries.
    QString expected(const char *context, const char *source, const QString &code = QString()) const
    {
        const QString text = translator ? translator->translate(context, source) : QString::fromUtf8(source);
        return code.isEmpty() ? text : text.arg(code);
    }
    std::unique_ptr<QTranslator> translator;
};


} // namespace frametest
