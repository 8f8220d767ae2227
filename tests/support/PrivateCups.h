#pragma once
// A print system of the test's own, for the tests that print through a real queue: a cupsd with
// its configuration, spool, temporary files and logs in a scratch folder, listening on a free
// loopback port, and one cups-pdf queue whose PDF files land in that folder.  This process's
// print client (and so Qt's printer list) is pointed at it while the object lives.
//
// Start() brings it up within a bounded time; the destructor stops the daemon by its process id
// (SIGTERM, then SIGKILL after a bounded wait), removes the queue's cups-pdf settings and points
// the client back at the default server.  Where cupsd cannot run (a program or the cups-pdf
// backend missing, not root: cups-pdf reads its per-queue settings from /etc/cups), Start()
// says why, for the test's visible skip notice.
//
// cupsd runs its filters as the user lp, so the scratch folder is opened to it and its temporary
// folder is writable by everyone.  cups-pdf goes through PostScript and Ghostscript: CJK text
// comes out as Type 3 glyphs that pdftotext cannot read, so tests count jobs and pages and
// compare rasters rather than texts.

#include <QProcess>
#include <QString>
#include <QStringList>

#include "tests/support/TestFolders.h"

namespace TestSupport {

class PrivateCups {
public:
    PrivateCups();
    ~PrivateCups();
    PrivateCups(const PrivateCups&) = delete;
    PrivateCups& operator=(const PrivateCups&) = delete;

    // Starts cupsd and adds the queue; false, with the reason in `*why`, when it cannot.
    bool Start(QString* why);
    bool Running() const;

    QString QueueName() const { return queue_; }
    // "127.0.0.1:<port>", as CUPS_SERVER holds it.
    QString Server() const { return server_; }

    // Waits (at most `timeoutMs`) until the queue has no pending job and `files` PDF files are
    // in the output folder; false on time-out.
    bool WaitForOutput(int files, int timeoutMs);
    // Jobs of the queue that the print system completed.
    int CompletedJobs() const;
    // The PDF files cups-pdf wrote, in job order.
    QStringList OutputFiles() const;
    // Runs a client command of the print system against this server (cupsreject, lpadmin ...);
    // true when it succeeded within a bounded time.
    bool Client(const QString& program, const QStringList& args) const;

private:
    void Stop();

    ScratchDir dir_;
    QProcess daemon_;
    QString queue_;
    QString instance_;
    QString server_;
    QString pdfConf_;
    QString outDir_;
    QByteArray savedServer_;
    bool hadServer_ = false;
};

}  // namespace TestSupport
