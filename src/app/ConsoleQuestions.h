#pragma once

#include <deque>
#include <functional>
#include <optional>

#include <QString>

namespace kova {

// The console's yes/no questions, one open at a time. A line typed at the console answers the
// open question, the one printed last; a question that comes while another is open waits,
// unprinted, until that one is answered or dropped.
class ConsoleQuestions {
  public:
    enum class Topic { forget, pairing };

    struct Question {
        Topic topic = Topic::forget;
        QString text;  // printed as it is, one line
        std::function<void(const QString& line)> answer;
    };

    // `print` writes one line for the user.
    explicit ConsoleQuestions(std::function<void(const QString&)> print);

    // Prints `question` and opens it, unless one is open already: then it waits.
    void ask(Question question);
    // Opens the first waiting question, when none is open; true when it did.
    bool askWaiting();

    bool isOpen() const { return m_open.has_value(); }
    // The open question's text; empty when none is open.
    QString openText() const;
    // Closes the open question and hands it `line`; nothing happens when none is open.
    void answer(const QString& line);

    // What drop() removed.
    struct Dropped {
        bool open = false;  // the open question
        int waiting = 0;    // questions that waited, unprinted
    };
    // Removes every question about `topic`, the open one and those that wait.
    Dropped drop(Topic topic);

  private:
    std::function<void(const QString&)> m_print;
    std::optional<Question> m_open;
    std::deque<Question> m_waiting;
};

}  // namespace kova
