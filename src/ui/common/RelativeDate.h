#pragma once

#include <QDateTime>
#include <QString>

// How long ago (or how far ahead) `date` is from `now`, in the abbreviated English style list
// rows use: "45 sec. ago", "5 min. ago", "3 hr. ago", "1 day ago", "2 wk. ago", "4 mo. ago",
// "1 yr. ago", "in 2 days". The largest whole unit that fits is used; months and years are counted
// on the calendar. An invalid date (no date known) gives an empty text. `now` is passed in so
// callers take the clock once per repaint and tests fix it. Pure function, any thread.
QString formatRelativeDate(const QDateTime &date, const QDateTime &now);
