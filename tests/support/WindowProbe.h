/*
 * Lets tests reach the private parts of a TfmMain through a struct that holds a reference to it.
 * Each accessor forwards to one member or method. The auto& accessors give back a reference to the
 * window's own field, so a test can read it, change it or call through it. The functions at the
 * end run the window's handlers directly. mainWindow() builds a fresh probe around *fmMain on each
 * call, so a probe is bound to the window that existed when it was made.
 */
#pragma once
// What the main window keeps to itself, for tests (and the bench and the screenshots) that
// press its controls, read what it shows and look at the parts behind it. The program's own
// code cannot reach any of this; QWidget's public side stays on fmMain.
#include "panel/main.h"

struct WindowProbe {
    // A reference, not a copy: whatever the accessors return belongs to this live window, and the
    // probe must not outlive it.
    TfmMain& w;

    // ---- The start page ----
    auto& paInit() const { return w.paInit; }
    auto& stMessage() const { return w.stMessage; }
    auto& stText() const { return w.stText; }
    auto& stPortTrouble() const { return w.stPortTrouble; }
    // logLines() in ProgramFixture.cpp walks this list's items top to bottom.
    auto& lbStepInit() const { return w.lbStepInit; }
    auto& laRepair() const { return w.laRepair; }
    auto& leRepair() const { return w.leRepair; }
    auto& bbFind() const { return w.bbFind; }
    auto& bbInitClose() const { return w.bbInitClose; }

    // ---- The panel: threshold, field and mode ----
    auto& paMain() const { return w.paMain; }
    auto& paRab() const { return w.paRab; }
    auto& paUst() const { return w.paUst; }
    auto& paMessage() const { return w.paMessage; }
    auto& paSost() const { return w.paSost; }
    auto& gbNastr() const { return w.gbNastr; }
    auto& paKnReg() const { return w.paKnReg; }
    auto& bbPlus() const { return w.bbPlus; }
    auto& bbMinus() const { return w.bbMinus; }
    auto& pbPorogMarker() const { return w.pbPorogMarker; }
    auto& pbPoleHyst() const { return w.pbPoleHyst; }
    auto& pbUstHyst() const { return w.pbUstHyst; }
    auto& pbUstHystMarker() const { return w.pbUstHystMarker; }
    auto& stPorogMarkerNadp() const { return w.stPorogMarkerNadp; }
    auto& stPoleHystTitle() const { return w.stPoleHystTitle; }
    auto& stUstHystTitle() const { return w.stUstHystTitle; }
    auto& stPorogMarker() const { return w.stPorogMarker; }
    auto& stPoleHyst() const { return w.stPoleHyst; }
    auto& stUstHyst() const { return w.stUstHyst; }
    auto& sbHelpDej() const { return w.sbHelpDej; }
    auto& sbHelpUst() const { return w.sbHelpUst; }
    auto& sbRabota() const { return w.sbRabota; }
    auto& sbUst() const { return w.sbUst; }
    auto& modePair() const { return w.modePair; }
    // The scales' tick shapes and figure labels top to bottom (3.0 .. 0.0).
    auto shPole() const { return w.shPole(); }
    // This and the three lines beside it call the window's functions and return their results by
    // value, not as references to fields.
    auto shUst() const { return w.shUst(); }
    auto laPole() const { return w.laPole(); }
    auto laUst() const { return w.laUst(); }

    // ---- The panel: parameters, bell, aiming tone, trend ----
    auto& gbPar() const { return w.gbPar; }
    auto& paPar() const { return w.paPar; }
    auto& stPort() const { return w.stPort; }
    auto& stLiter() const { return w.stLiter; }
    auto& bbLiter() const { return w.bbLiter; }
    auto& stSkor() const { return w.stSkor; }
    auto& bbSkor() const { return w.bbSkor; }
    auto& stAddr() const { return w.stAddr; }
    auto& bbAddr() const { return w.bbAddr; }
    auto& stIzv() const { return w.stIzv; }
    auto& stBaud() const { return w.stBaud; }
    auto& stVersPr() const { return w.stVersPr; }
    auto& stPered() const { return w.stPered; }
    auto& sbZvonok() const { return w.sbZvonok; }
    auto& sbAim() const { return w.sbAim; }
    auto& bbTrend() const { return w.bbTrend; }

    // ---- The bottom bar ----
    auto& paKn() const { return w.paKn; }
    auto& laRele() const { return w.laRele; }
    auto& paRele() const { return w.paRele; }
    auto& laPit() const { return w.laPit; }
    auto& paPit() const { return w.paPit; }
    auto& laKr() const { return w.laKr; }
    auto& paKr() const { return w.paKr; }
    auto& bbAbout() const { return w.bbAbout; }
    auto& bbClose() const { return w.bbClose; }

    // ---- The parts behind the controls ----
    auto& connection() const { return w.connection; }
    // The unit's values as the window reads them (the connection's record).
    const TDetectorState& unit() const { return w.Detector; }
    auto& tiTr() const { return w.tiTr; }
    // ProgramFixture::alarm() casts what this returns to RecordingAlarm.
    auto& alarmSound() const { return w.alarmSound; }
    auto& aimingTone() const { return w.aimingTone; }
    auto& PM() const { return w.PM; }
    auto& PH() const { return w.PH; }
    auto& UH() const { return w.UH; }
    auto& UM() const { return w.UM; }
    auto& sessions() const { return w.sessions; }
    auto& record() const { return w.record; }
    auto& fmTrend() const { return w.fmTrend; }
    auto& journal() const { return w.journal; }
    auto& fmJournal() const { return w.fmJournal; }

    // ---- The window's own state ----
    auto& BufValPole() const { return w.BufValPole; }
    // These four call the window's methods and return their results, rather than a reference to
    // any stored field.
    TValPole ValPosPor() const { return w.ValPosPor(); }
    bool FlagDisableMainWindow() const { return w.FlagDisableMainWindow(); }
    bool SettingDialogsAllowed() const { return w.SettingDialogsAllowed(); }
    QString SettingsFileName() const { return w.SettingsFileName(); }

    // ---- What a click, a timer or the connection would run ----
    void bbPlusClick() const { w.bbPlusClick(); }
    void bbMinusClick() const { w.bbMinusClick(); }
    void bbLiterClick() const { w.bbLiterClick(); }
    void bbSkorClick() const { w.bbSkorClick(); }
    void bbAddrClick() const { w.bbAddrClick(); }
    void bbAboutClick() const { w.bbAboutClick(); }
    void bbTrendClick() const { w.bbTrendClick(); }
    void openJournal() const { w.openJournal(); }
    // Runs the timer handler directly, without waiting for tiTr to fire.
    void tiTrTimer() const { w.tiTrTimer(); }
    void InitInterf() const { w.InitInterf(); }
    void EnablePeredInterf() const { w.EnablePeredInterf(); }
    void EnablePriemInterf() const { w.EnablePriemInterf(); }
    void ValPoleUpdate() const { w.ValPoleUpdate(); }
    void DisableMainWindow() const { w.DisableMainWindow(); }
    void RestoreMainWindow() const { w.RestoreMainWindow(); }
    // The message and text pass to the window unchanged, as do the arguments of every forwarder
    // here.
    void VivMess(const QString& mes, const QString& text) const { w.VivMess(mes, text); }
    void VivError(const QString& mes, const QString& text) const { w.VivError(mes, text); }
    void ShowSpeedRefused(qint32 wantedBaud) const { w.ShowSpeedRefused(wantedBaud); }
    // A test can show a list of troubles it made up, without a port ever failing.
    void ShowPortTroubles(const QList<PortTrouble>& troubles) const { w.ShowPortTroubles(troubles); }
    // The file name comes from the test, so any file can be read, not only the one
    // SettingsFileName() gives.
    void ReadIniFile(const QString& fileName) const { w.ReadIniFile(fileName); }
    void WriteIniFile(const QString& fileName) const { w.WriteIniFile(fileName); }
    // The error pointer passes through unchanged, and so does whatever writeReport returns.
    bool writeReport(const QString& path, const ReportFacts& asked, QString* error) const
    {
        return w.writeReport(path, asked, error);
    }
};

// The window CreateForms made last.
inline WindowProbe mainWindow() { return WindowProbe{*fmMain}; }
