#include "app/ConsoleQuestions.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace kova {

ConsoleQuestions::ConsoleQuestions(std::function<void(const QString&)> print)
    : m_print(std::move(print)) {}

void ConsoleQuestions::ask(Question question) {
    if (m_open) {
        m_waiting.push_back(std::move(question));
        return;
    }
    m_open = std::move(question);
    m_print(m_open->text);
}

bool ConsoleQuestions::askWaiting() {
    if (m_open || m_waiting.empty()) {
        return false;
    }
    Question next = std::move(m_waiting.front());
    m_waiting.pop_front();
    ask(std::move(next));
    return true;
}

QString ConsoleQuestions::openText() const {
    return m_open ? m_open->text : QString();
}

void ConsoleQuestions::answer(const QString& line) {
    if (!m_open) {
        return;
    }
    // Closed before the answer runs: whatever the answer asks next is a new question.
    const Question answered = *std::exchange(m_open, std::nullopt);
    answered.answer(line);
}

ConsoleQuestions::Dropped ConsoleQuestions::drop(Topic topic) {
    Dropped dropped;
    if (m_open && m_open->topic == topic) {
        m_open.reset();
        dropped.open = true;
    }
    const auto removed = std::remove_if(m_waiting.begin(), m_waiting.end(),
                                        [topic](const Question& q) { return q.topic == topic; });
    dropped.waiting = static_cast<int>(std::distance(removed, m_waiting.end()));
    m_waiting.erase(removed, m_waiting.end());
    return dropped;
}

}  // namespace kova
