// A conversion whose recording ends in damage that hid its last pictures
// (damage the reader went past, or pictures that did not decode whole): the
// stretch is named and the AVI keeps the recording's time to its end, the
// last whole picture standing for the lost ones, before the conversion
// counts as done.

#include "CSSFFileSite.h"

#include "CVideoDecodeItem.h"

CVideoDecodeItem::Time CSSFFileSite::lostTailTime(int channel)
{
    IMediaSource *src = source();
    int date = 0, time = 0, millisecond = 0;
    return src != nullptr && src->getLostTailTime(channel, &date, &time, &millisecond)
               ? CVideoDecodeItem::packetTime(date, time, millisecond)
               : CVideoDecodeItem::Time(boost::date_time::not_a_date_time);
}
