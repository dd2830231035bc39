// A conversion whose recording ends in damage that hid its last pictures
// (damage the reader went past, or pictures that did not decode whole): the
// stretch is named and the AVI keeps the recording's time to its end, the
// last whole picture standing for the lost ones, before the conversion
// counts as done.

#include "CSSFFileSite.h"

#include "CVideoDecodeItem.h"

bool CSSFFileSite::lostTailDue(int channel, CVideoDecodeItem &item)
{
    IMediaSource *src = source();
    int date = 0, time = 0, millisecond = 0;
    const CVideoDecodeItem::Time tail = src != nullptr && src->getLostTailTime(channel, &date, &time, &millisecond)
                                            ? CVideoDecodeItem::packetTime(date, time, millisecond)
                                            : CVideoDecodeItem::Time(boost::date_time::not_a_date_time);
    // Waited for until the worker has done it or can no longer do it, not
    // for a time: a busy machine's worker may take long, and a conversion
    // that ended before would leave the file short.
    return item.endOfDataStepsDue(tail);
}
