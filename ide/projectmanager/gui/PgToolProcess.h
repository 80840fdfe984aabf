#pragma once
#include <memory>
#include <string>
#include <vector>

#include <sys/types.h>

// One program the IDE started from its Tools menu or a viewer association. The child leads a
// process group of its own and gets exactly three descriptors: standard input at end of input,
// and standard output and error either into one pipe the IDE reads without blocking or, for a
// program whose output is not captured, the IDE's own. Every other descriptor of the IDE (the
// build's pipes, the editor's files) stays out of it, so no build waits for a tool's end of output.
class PgToolProcess {
public:
    struct Spec {
        std::vector<std::string> arguments;  // the program first, in POSIX form or stored form
        std::string directory;               // empty: the IDE's current directory
        bool capture = false;
    };
    // Null and the system's text for the error when the program cannot be started.
    static std::unique_ptr<PgToolProcess> Start(const Spec& spec, std::string& error);

    PgToolProcess(const PgToolProcess&) = delete;
    PgToolProcess& operator=(const PgToolProcess&) = delete;
    // Ends what still runs of the group and reaps the child.
    ~PgToolProcess();

    pid_t Pid() const { return pid_; }
    bool Captured() const { return capture_; }
    // The pipe is open: its writers (the child and whatever it started) have not all closed it.
    bool OutputOpen() const { return output_ >= 0; }
    int OutputDescriptor() const { return output_; }

    enum class ReadResult { Data, Nothing, Ended, Failed };
    // Appends up to `limit` waiting bytes; never waits. Ended (and the pipe closed) once every
    // writer has closed it.
    ReadResult ReadAvailable(std::string& out, size_t limit);

    // The child has ended. It stays unreaped (a zombie) until Reap, so that its process group
    // id cannot be given to a stranger while members of the group may still be signalled.
    bool HasEnded();
    // Collects the ended child; false while it runs.
    bool Reap();

    // Ends the whole group: a terminate request, a short grace time for the child, then a
    // kill for everything of the group that is left, then the child is reaped. False and the
    // system's text when the group cannot be signalled.
    bool Terminate(std::string& error);

    // Leaves the child to run on without this object (a viewer when the IDE ends): it is
    // neither stopped nor waited for.
    void Forget() { reaped_ = true; }

private:
    PgToolProcess() = default;

    pid_t pid_ = -1;
    int output_ = -1;
    bool capture_ = false;
    bool reaped_ = false;
};
