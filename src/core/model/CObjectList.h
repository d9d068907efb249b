#pragma once

#include "core/model/CBaseItem.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <list>
#include <memory>

namespace cofferly {

// An ordered list of items that owns them: removing an item through the list deletes it, and
// clearing or destroying the list deletes all items.
class CObjectList {
protected:
    using Storage = std::list<std::unique_ptr<CBaseItem>>;

public:
    // Walks the items as T*; the list only ever holds items of its own kind.
    template <typename T> class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T*;
        using difference_type = std::ptrdiff_t;
        using pointer = T**;
        using reference = T*;

        Iterator() = default;
        explicit Iterator(Storage::const_iterator it) : m_it(it) {}
        T* operator*() const { return static_cast<T*>(m_it->get()); }
        Iterator& operator++() {
            ++m_it;
            return *this;
        }
        Iterator operator++(int) {
            Iterator old = *this;
            ++m_it;
            return old;
        }
        friend bool operator==(const Iterator&, const Iterator&) = default;

    private:
        Storage::const_iterator m_it;
    };

    CObjectList() = default;
    CObjectList(const CObjectList&) = delete;
    CObjectList& operator=(const CObjectList&) = delete;
    virtual ~CObjectList() = default;

    // The kind of item the list holds; -1 for a plain list that takes any item.
    virtual int GetKind() const { return kKindNone; }
    // Appends the item and returns it; null (item discarded) when it is null or of another kind.
    virtual CBaseItem* Add(std::unique_ptr<CBaseItem> item);
    // Unlinks and deletes this very item; nothing when it is null or not in the list.
    virtual void Remove(const CBaseItem* item);
    // Sets the deleted and modified flags; the item stays in the list.
    virtual void MarkDeleted(CBaseItem* item);
    // Null for the null id; otherwise the first item whose key equals it, deleted ones included.
    virtual CBaseItem* FindByKey(const CUID& key) const;
    // Null for the null id; otherwise the first item whose id equals it, deleted ones included.
    virtual CBaseItem* FindByID(const CUID& id) const;

    void RemoveAll() {
        m_items.clear();
        ++m_revision;
    }
    std::size_t GetCount() const { return m_items.size(); }
    bool IsEmpty() const { return m_items.empty(); }
    // Whether the list owns this very item.
    bool Contains(const CBaseItem* item) const;

    Iterator<CBaseItem> begin() const { return Iterator<CBaseItem>(m_items.begin()); }
    Iterator<CBaseItem> end() const { return Iterator<CBaseItem>(m_items.end()); }

    // Changes whenever an item joins or leaves the list, for copies kept of its order.
    std::uint64_t GetRevision() const { return m_revision; }

protected:
    bool Accepts(const CBaseItem& item) const;

    Storage m_items;
    // Every change of m_items adds one.
    std::uint64_t m_revision = 0;
};

} // namespace cofferly
