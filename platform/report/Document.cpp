/*
 * Lists a page's texts in reading order and looks up its placed items by layout name, scanning the
 * item vector; returned pointers lead into that vector and hold until it changes.
 */
#include "Document.h"

#include <algorithm>

namespace report {

QStringList Page::texts() const {
    std::vector<const Item*> t;
    for (const Item& it : items)
        if (it.kind == Item::Kind::Text) t.push_back(&it);
    // Items on about the same line read left to right.
    std::stable_sort(t.begin(), t.end(), [](const Item* a, const Item* b) {
        if (std::abs(a->rect.top() - b->rect.top()) > 0.5) return a->rect.top() < b->rect.top();
        return a->rect.left() < b->rect.left();
    });
    QStringList out;
    for (const Item* it : t) out << it->text;
    return out;
}

// A band printed several times leaves several items of one name; the first placed wins.
const Item* Page::find(const QString& name) const {
    for (const Item& it : items)
        if (it.name == name) return &it;
    return nullptr;
}

std::vector<const Item*> Page::findAll(const QString& name) const {
    std::vector<const Item*> out;
    for (const Item& it : items)
        if (it.name == name) out.push_back(&it);
    return out;
}

} // namespace report
