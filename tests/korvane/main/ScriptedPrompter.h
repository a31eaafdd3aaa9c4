// A prompter that answers the window's questions from a script and records them.
#pragma once
#include "Dialogs.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

struct Question {
    std::string text;
    forms::MsgDlgType type;
    unsigned buttons;
    bool beep;
};

class ScriptedPrompter : public forms::Prompter {
public:
    std::deque<int> answers;
    std::vector<Question> asked;
    int Ask(const std::string& text, forms::MsgDlgType type, unsigned buttons, bool beep) override {
        asked.push_back({text, type, buttons, beep});
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected question: " << text;
            return forms::mrCancel;
        }
        int a = answers.front();
        answers.pop_front();
        return a;
    }
};
