#pragma once
#include <Qt>

// Horizontal alignment as the forms give it for edits and grid columns.
enum TAlignment { taLeftJustify, taRightJustify, taCenter };

inline Qt::Alignment toQtAlignment(TAlignment a) {
    switch (a) {
    case taRightJustify: return Qt::AlignRight | Qt::AlignVCenter;
    case taCenter: return Qt::AlignHCenter | Qt::AlignVCenter;
    case taLeftJustify: break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}
