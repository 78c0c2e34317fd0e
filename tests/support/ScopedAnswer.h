#pragma once

// A port of the game answered, for this object's lifetime, by an answer it
// owns (the game's own class or a double); whatever was installed before
// comes back afterwards.
template <class Port, class Answer>
class ScopedAnswer
{
public:
    ScopedAnswer() : m_previous(Port::Installed()) { Port::Install(&answer); }
    ~ScopedAnswer() { Port::Install(m_previous); }
    ScopedAnswer(const ScopedAnswer&) = delete;
    ScopedAnswer& operator=(const ScopedAnswer&) = delete;

    Answer answer;

private:
    Port* m_previous;
};
