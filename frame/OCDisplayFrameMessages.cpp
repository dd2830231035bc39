// The messages a page raises to its window.

#include "OCDisplayFrame.h"

// Builds a message's strings as it is raised and sends them out in two signals; title and text
// must be callable, only function may be empty.
void OCDisplayFrame::raiseMessage(const PageMessage &message)
{
    const QString text = message.text();
    emit signalAutoCloseMessage(message.title(), text, message.durationSec,
                                message.function ? message.function() : QString());
    emit signalMessageRaised(text, message);
}

void OCDisplayFrame::raiseChannelLimit()
{
    // Copied so that the text function holds the number and not the page: built again later, it
    // still names this limit.
    const int limit = channelLimit;
    raiseMessage({[] { return tr("Maximum Channel"); },
                  [limit] { return tr("Supports up to %1 channels only.").arg(limit); }, nullptr, 5});
}
