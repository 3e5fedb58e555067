#pragma once
// Requests one window makes of another that need an answer: typed calls on the window
// that gives it. Each is set once, in WireProgram (src/app/ProgramWiring.cpp); a context
// that lacks one is refused at start-up (TAppContext::MissingServices), so no request
// is ever answered by a default nobody chose.
#include <QString>

// "Edit this task": a reminder's 修改, a home row's double-click.
class ITaskEditing {
public:
    virtual ~ITaskEditing() = default;
    // Opens the kind's editor on the task with this id; true when the editor came up
    // (false when it was already open and only raised, or the task is gone).
    virtual bool EditTask(const QString &kind, const QString &id) = 0;
};

// The desktop note, asked at the program's endings.
class INoteKeeping {
public:
    virtual ~INoteKeeping() = default;
    // Saves the note for an ending (quit, shutdown, restart): text that cannot be written
    // goes to a fallback file. True when the words landed somewhere.
    virtual bool SaveNoteForEnd() = 0;
    // Before a quit the user asked for: false keeps the program running (the note could
    // not be saved and the user chose to stay).
    virtual bool MayQuit() = 0;
};
