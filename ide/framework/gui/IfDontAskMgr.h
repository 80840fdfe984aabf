#pragma once
#include <set>
#include <string>

#include "ide/framework/gui/IfGuiExport.h"

// The questions the user chose not to be asked again, kept in the Global storage (section
// "DontAskAgain", key "hidden") as a count followed by the names.
class SHELLKITGUI_API IfDontAskMgr {
public:
    class SHELLKITGUI_API Category {
    public:
        Category(std::string name, int autoAnswer) : name_(std::move(name)), autoAnswer_(autoAnswer) {}
        bool ShouldAsk() const;
        void SetShouldAsk(bool ask);
        int AutoAnswer() const { return autoAnswer_; }

    private:
        std::string name_;
        int autoAnswer_;
    };

    static void Save();
    static void Restore();
    static void ResetAll();
};
