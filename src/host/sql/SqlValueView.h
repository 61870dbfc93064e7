#pragma once

#include <QList>
#include <QVariant>

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <span>
#include <utility>

// The values a statement binds, read in place: a value list, a braced list of values, or the
// values of a list of (name, value) pairs such as a record to write, so a write binds its
// record without first copying every value into a list of its own.
//
// A parameter type only: it points into the caller's values, which must outlive the call.
class SqlValueView
{
public:
    SqlValueView() = default;
    SqlValueView(const QList<QVariant> &values) // NOLINT(google-explicit-constructor): a list is a view
        : m_first(reinterpret_cast<const char *>(values.constData())), m_size(values.size()),
          m_stride(sizeof(QVariant))
    {
    }
    SqlValueView(std::initializer_list<QVariant> values) // NOLINT(google-explicit-constructor)
        : m_first(reinterpret_cast<const char *>(values.begin())), m_size(qsizetype(values.size())),
          m_stride(sizeof(QVariant))
    {
    }

    // The second member of each pair lying side by side (a list's, a braced list's), in order.
    template <class Name>
    static SqlValueView secondsOf(std::span<const std::pair<Name, QVariant>> pairs)
    {
        SqlValueView view;
        if (!pairs.empty())
            view.m_first = reinterpret_cast<const char *>(&pairs.front().second);
        view.m_size = qsizetype(pairs.size());
        view.m_stride = sizeof(std::pair<Name, QVariant>);
        return view;
    }

    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    const QVariant &at(qsizetype i) const
    {
        Q_ASSERT(i >= 0 && i < m_size);
        return *reinterpret_cast<const QVariant *>(m_first + i * m_stride);
    }
    const QVariant &operator[](qsizetype i) const { return at(i); }

    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = QVariant;
        using difference_type = std::ptrdiff_t;
        using pointer = const QVariant *;
        using reference = const QVariant &;

        const_iterator() = default;
        reference operator*() const { return *reinterpret_cast<const QVariant *>(m_at); }
        pointer operator->() const { return reinterpret_cast<const QVariant *>(m_at); }
        const_iterator &operator++()
        {
            m_at += m_stride;
            return *this;
        }
        const_iterator operator++(int)
        {
            const const_iterator before = *this;
            m_at += m_stride;
            return before;
        }
        bool operator==(const const_iterator &other) const { return m_at == other.m_at; }
        bool operator!=(const const_iterator &other) const { return m_at != other.m_at; }

    private:
        friend class SqlValueView;
        const_iterator(const char *at, qsizetype stride) : m_at(at), m_stride(stride) {}
        const char *m_at = nullptr;
        qsizetype m_stride = 0;
    };

    const_iterator begin() const { return const_iterator(m_first, m_stride); }
    const_iterator end() const { return const_iterator(m_first + m_size * m_stride, m_stride); }

private:
    const char *m_first = nullptr;
    qsizetype m_size = 0;
    qsizetype m_stride = 0;
};
