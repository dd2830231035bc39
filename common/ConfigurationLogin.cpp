// Kept apart from Configuration.cpp so that only the users of the login check
// link the text cipher.

#include "Configuration.h"
#include "TextCipher.h"

bool CConfiguration::isLastLoginAdmin()
{
    if (editionString().contains(QLatin1String("kb_marlo")))
        return lastLoginIsAdmin;
    const QString name = isEncryptedText(lastEl1) ? decryptText(lastEl1) : lastEl1;
    lastLoginIsAdmin = (name == QLatin1String("admin"));
    return lastLoginIsAdmin;
}
