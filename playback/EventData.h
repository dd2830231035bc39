#pragma once
// Device, metadata and AI events as the display frame receives and builds
// them. Only device sites produce them; a file site never does. Fields
// marked "carried" are copied along and read by nobody in this program.

#include <QList>
#include <QtGlobal>

#include <string>

// One reading of a metadata event: a plate, thermal values, environment
// values or a GPS fix.
struct XML_EVENT_ITEM
{
    int itemKind = 0;               // carried
    int itemIndex = 0;              // carried
    quint64 itemId = 0;             // carried
    std::string plate;
    std::string plateType;
    int regionId = 0;
    int thermalType = 0;
    int thermalStatus = 0;
    int thermalValue = 0;
    float thermalMax = 0.0f;
    float thermalMin = 0.0f;
    float thermalAvg = 0.0f;
    int envSensorId = 0;
    float temperature = 0.0f;
    float humidity = 0.0f;
    float tvoc = 0.0f;
    float co2 = 0.0f;
    float pm25 = 0.0f;
    float pm10 = 0.0f;
    int gpsFlag = 0;                // 1: the fix is valid
    float latitude = 0.0f;
    float longitude = 0.0f;
    float gpsSpeed = 0.0f;
    std::string gpsText;            // the fix's time text
    int satelliteCount = 0;
};

// The metadata part of an event.
class XML_EVENTDATA
{
public:
    virtual ~XML_EVENTDATA() = default;

    int port = 0;
    std::string siteName;
    int cameraCount = 0;
    std::string text1;              // carried
    qint64 value1 = 0;              // carried
    std::string text2;              // carried
    std::string text3;              // carried
    qint64 value2 = 0;              // carried
    std::string text4;              // carried
    int value3 = 0;                 // carried
    std::string text5;              // carried
    std::string text6;              // carried
    std::string text7;              // carried
    QList<XML_EVENT_ITEM> items;    // the readings
};

// One event. Copies take every field but never own the payload: only the
// record that allocated it frees it, so a copy must not outlive it.
class EVENTDATA
{
public:
    EVENTDATA() = default;
    EVENTDATA(const EVENTDATA &other);
    EVENTDATA &operator=(const EVENTDATA &other);
    // Frees payload (allocated with new[]) when payloadOwned is set.
    virtual ~EVENTDATA();

    quint64 siteKey = 0;            // the site the event belongs to
    quint64 extraKey = 0;           // carried
    int extraIndex = -1;            // carried
    int kind = 0;                   // 3 metadata event; 5 made from a tile's report
    std::string siteName;
    std::string siteAddress;        // address, or recording path, of the site
    int sitePort = 0;
    std::string mac;                // the device's MAC text
    std::string userId;
    std::string extraText1;         // carried
    std::string extraText2;         // carried
    int eventCode = -1;
    int source = 0;                 // 2 for events made from tile reports
    qint64 eventDateTime = -1;      // low 32 bits yyyymmdd, high 32 bits hhmmss
    int extraValue = 0;             // carried
    int channel = -1;               // camera channel
    std::string extraText3;         // carried
    qint64 objectId = -1;
    qint64 extraId1 = -1;           // carried
    qint64 extraId2 = -1;           // carried
    qint64 extraId3 = -1;           // carried
    std::string extraText4;         // carried
    std::string extraText5;         // carried
    std::string extraText6;         // carried
    std::string label;
    std::string extraText7;         // carried
    quint8 *payload = nullptr;      // optional data block
    qint64 extraValue64a = 0;       // carried
    qint64 extraValue64b = 0;       // carried
    int extraValue2 = 0;            // carried
    int extraValue3 = -1;           // carried
    bool payloadOwned = false;      // the destructor frees payload
    XML_EVENTDATA metadata;
};
