/*
 * Turns builder calls into text for tests: each override appends one line to a single stream, the
 * operation's name followed by its operands, and Log() hands back what has gathered so far. Frames
 * appear by index and resources by name, so an AtFrame of R2 on frame 0 at -2 becomes "AtFrame R2
 * 0 -2". Lines stand in call order, which lets one string comparison check both the operations and
 * their sequence.
 */
#pragma once
#include <sstream>
#include <string>

#include "ToolUtil/debuginfo/OgCallFrameInfoRowBuilder.h"
#include "ToolUtil/debuginfo/OgCfiNamesPtr.h"

// A builder that writes down the operations it receives, one per line, so that a test can
// compare the exact sequence a producer issued.
class CfiRecordingBuilder : public OgCallFrameInfoBuilder {
public:
    void Valid() override { log_ << "Valid\n"; }
    void Invalid() override { log_ << "Invalid\n"; }
    void CfaResourceOffset(const OgCfiFrameRef& f, const OgCfiResourceRef& r, std::int32_t o) override {
        log_ << "CfaResourceOffset " << f.Index() << " " << r.Name() << " " << o << "\n";
    }
    void CfaUsed(const OgCfiFrameRef& f) override { log_ << "CfaUsed " << f.Index() << "\n"; }
    // The expression prints itself straight into the log, so expected lines depend on the text its
    // Print produces.
    void CfaExpression(const OgCfiFrameRef& f, const OgLocationExprPtr& e) override {
        log_ << "CfaExpression " << f.Index() << " ";
        e->Print(log_);
        log_ << "\n";
    }
    void CfaNotUsed(const OgCfiFrameRef& f) override { log_ << "CfaNotUsed " << f.Index() << "\n"; }
    void Undefined(const OgCfiResourceRef& r) override { log_ << "Undefined " << r.Name() << "\n"; }
    void SameValue(const OgCfiResourceRef& r) override { log_ << "SameValue " << r.Name() << "\n"; }
    void AtFrame(const OgCfiResourceRef& r, const OgCfiFrameRef& f, std::int32_t o) override {
        log_ << "AtFrame " << r.Name() << " " << f.Index() << " " << o << "\n";
    }
    void InResource(const OgCfiResourceRef& r, const OgCfiResourceRef& r2) override {
        log_ << "InResource " << r.Name() << " " << r2.Name() << "\n";
    }
    void Concat(const OgCfiResourceRef& r) override { log_ << "Concat " << r.Name() << "\n"; }
    void ResourceExpression(const OgCfiResourceRef& r, const OgLocationExprPtr& e) override {
        log_ << "ResourceExpression " << r.Name() << " ";
        e->Print(log_);
        log_ << "\n";
    }
    void RememberState() override { log_ << "RememberState\n"; }
    void RestoreState() override { log_ << "RestoreState\n"; }
    void AdvanceTo(std::uint32_t location) override { log_ << "AdvanceTo " << location << "\n"; }

    // Nothing clears the log, so a test needs a fresh builder for each sequence it compares.
    std::string Log() const { return log_.str(); }

private:
    std::ostringstream log_;
};
