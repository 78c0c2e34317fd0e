/*
 * Wraps a vector of owning handles so that ownership enters through push_back and ends on removal,
 * while every reader gets raw pointers. The iterator forwards to the vector's const iterator and
 * unwraps the handle on each access. Pointers handed out are borrowed: they must not be deleted by
 * the reader or used after their object has left the list.
 */
#pragma once

#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

#include "NPOwned.h"

// A list of engine objects that owns them: each is deleted through its
// DeleteThis when it leaves the list or the list goes away. Readers see
// plain pointers (indexing and iteration give T*), so a getter can hand the
// list out without handing out the ownership.
template <class T>
class NPOwnedVector
{
    using Items = std::vector<NPOwned<T>>;

public:
    // A random-access iterator whose reference type is a plain T*, returned by value. Assigning
    // through it therefore cannot replace an entry or disturb ownership, though the object pointed
    // to stays modifiable. It follows the vector's invalidation rules, so a push_back that
    // reallocates ends its validity.
    class const_iterator
    {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = T*;
        using difference_type = std::ptrdiff_t;
        using pointer = T* const*;
        using reference = T*;

        // Gives an iterator tied to no list; assign it a real position before dereferencing or
        // moving it.
        const_iterator() = default;
        explicit const_iterator(typename Items::const_iterator at) : m_at(at) {}

        T* operator*() const { return m_at->get(); }
        T* operator[](difference_type n) const { return m_at[n].get(); }
        const_iterator& operator++()
        {
            ++m_at;
            return *this;
        }
        const_iterator operator++(int) { return const_iterator(m_at++); }
        const_iterator& operator--()
        {
            --m_at;
            return *this;
        }
        const_iterator operator--(int) { return const_iterator(m_at--); }
        const_iterator& operator+=(difference_type n)
        {
            m_at += n;
            return *this;
        }
        const_iterator& operator-=(difference_type n)
        {
            m_at -= n;
            return *this;
        }
        // The iterator is taken by value, so += moves a copy and the caller's own stays where it
        // was.
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        // Meaningful only for two iterators of the same list, like the comparisons below.
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) { return a.m_at - b.m_at; }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.m_at == b.m_at; }
        friend bool operator!=(const const_iterator& a, const const_iterator& b) { return a.m_at != b.m_at; }
        friend bool operator<(const const_iterator& a, const const_iterator& b) { return a.m_at < b.m_at; }
        friend bool operator>(const const_iterator& a, const const_iterator& b) { return a.m_at > b.m_at; }
        friend bool operator<=(const const_iterator& a, const const_iterator& b) { return a.m_at <= b.m_at; }
        friend bool operator>=(const const_iterator& a, const const_iterator& b) { return a.m_at >= b.m_at; }

    private:
        typename Items::const_iterator m_at;
    };
    using iterator = const_iterator;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    // Unchecked: the index must be below size(), and front and back need a list that is not empty.
    T* operator[](size_t index) const { return m_items[index].get(); }
    T* front() const { return m_items.front().get(); }
    T* back() const { return m_items.back().get(); }
    const_iterator begin() const { return const_iterator(m_items.begin()); }
    const_iterator end() const { return const_iterator(m_items.end()); }
    // Built from end() because a reverse iterator reads the element before its base: with three
    // items rbegin() yields index 2.
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

    // Takes the object; returns it.
    T* push_back(NPOwned<T> item)
    {
        // After the move the list is the owner. The returned pointer outlives later growth, since
        // a reallocation moves the handles and not the objects.
        m_items.push_back(std::move(item));
        return m_items.back().get();
    }
    // The list must not be empty.
    void pop_back() { m_items.pop_back(); }
    // Later items move down one place: erasing index 1 of three puts the old index 2 at 1, so a
    // loop that erases while counting up must not advance after a removal. The index must be below
    // size().
    void erase(size_t index) { m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(index)); }
    void clear() { m_items.clear(); }

private:
    Items m_items;
};
