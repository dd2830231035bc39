/*
 * Copies and frees events by hand, since the payload is a raw block with one owner. The copy
 * constructor goes through assignment, which frees a block this event owns before borrowing the
 * other's.
 */
#include "EventData.h"

// Assignment reads payloadOwned first, so this relies on the class's member initialisers having
// set it to false.
EVENTDATA::EVENTDATA(const EVENTDATA &other)
{
    *this = other;
}

EVENTDATA &EVENTDATA::operator=(const EVENTDATA &other)
{
    // Otherwise self-assignment would free the block and keep pointing at it.
    if (this == &other)
        return *this;
    if (payloadOwned)
        delete[] payload;

    // A field added to the class must be added here too.
    siteKey = other.siteKey;
    extraKey = other.extraKey;
    extraIndex = other.extraIndex;
    kind = other.kind;
    siteName = other.siteName;
    siteAddress = other.siteAddress;
    sitePort = other.sitePort;
    mac = other.mac;
    userId = other.userId;
    extraText1 = other.extraText1;
    extraText2 = other.extraText2;
    eventCode = other.eventCode;
    source = other.source;
    eventDateTime = other.eventDateTime;
    extraValue = other.extraValue;
    channel = other.channel;
    extraText3 = other.extraText3;
    objectId = other.objectId;
    extraId1 = other.extraId1;
    extraId2 = other.extraId2;
    extraId3 = other.extraId3;
    extraText4 = other.extraText4;
    extraText5 = other.extraText5;
    extraText6 = other.extraText6;
    label = other.label;
    extraText7 = other.extraText7;
    // Sharing an owned block would free it twice; the copy only points at it.
    payload = other.payload;
    payloadOwned = false;
    extraValue64a = other.extraValue64a;
    extraValue64b = other.extraValue64b;
    extraValue2 = other.extraValue2;
    extraValue3 = other.extraValue3;
    metadata = other.metadata;
    return *this;
}

EVENTDATA::~EVENTDATA()
{
    if (payloadOwned)
        delete[] payload;
}
