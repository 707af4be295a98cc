/*
 * Walks the tariff description lines in document order from a start code, either just reading them
 * or checking that the notes named by a line and its duty record can be read. Both walks step by
 * handing the current line's data offset to ReadNextFrom and look at Cancelled once per line. For
 * the check, one set of note readers serves the whole run; the line's own notes are tested first,
 * then CheckDuty tests the duty record of a full code. Faults travel as exceptions to a single
 * handler in the loop, which ends the run at the first one.
 */
#include "tariff/dbcheck.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

#include "codepage/codepage.h"
#include "foundation/exceptions.h"
#include "foundation/msgdlg.h"
#include "foundation/progress.h"
#include "foundation/tstring.h"
#include "tariff/codekey.h"
#include "tariff/desc.h"
#include "tariff/dutyrecord.h"
#include "tariff/dutytables.h"
#include "tariff/dutytextcheck.h"
#include "tariff/notacodext.h"
#include "tariff/notader.h"
#include "tariff/notadump.h"
#include "tariff/notafranquicia.h"
#include "tariff/notataxes.h"
#include "tariff/notekinds.h"
#include "tariff/notetables.h"
#include "tariff/options.h"
#include "ui/dialogs.h"
#include "ui/platform.h"
#include "ui/xwutil.h"

namespace velor::tariff {
namespace {

#define ANSI(text) std::string(codepage::Ansi(text).view())

// Takes at most CodeKeyLen() bytes and stops at an earlier NUL, so a key without a terminator
// inside that length is not read past it.
std::string KeyText(const char* key) {
  return std::string(key, strnlen(key, static_cast<std::size_t>(CodeKeyLen())));
}

// The progress window of a run: a Cancel button, the text two fifths of the
// screen wide, shown at once.
std::unique_ptr<foundation::TProgress> MakeProgress(const std::string& caption) {
  auto p = std::make_unique<foundation::TProgress>(caption.c_str(), 0, true);
  p->SetTextWidth(ui::Platform().ScreenRect().Width() * 2 / 5);
  p->ShowNow();
  return p;
}

// Fractions of a second are dropped: 3,725,900 ms gives 3725 s, shown as 1:02:05. Hours do not
// wrap into days, so 25 hours show as 25:00:00.
void ShowElapsed(std::uint64_t start) {
  const std::uint64_t seconds = (ui::Platform().TickCount() - start) / 1000;
  char text[64];
  std::snprintf(text, sizeof text, "Elapsed time: %d:%02d:%02d", static_cast<int>(seconds / 3600),
                static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
  navi::CenteredMessageBox(text, codepage::Ansi("Atención"), ui::MB_OK);
}

// Restores the descriptions' ShowErrors default on every path.
class DescErrorsOff {
 public:
  DescErrorsOff() : saved_(TCustomDesc::GetShowErrors()) { TCustomDesc::SetShowErrors(false); }
  ~DescErrorsOff() { TCustomDesc::SetShowErrors(saved_); }
  DescErrorsOff(const DescErrorsOff&) = delete;
  DescErrorsOff& operator=(const DescErrorsOff&) = delete;

 private:
  bool saved_;
};

// Caught by the handler in CheckDatabase's loop, so the checks that would follow a fault are not
// run.
[[noreturn]] void Fault(const std::string& text) {
  throw foundation::Exception(text);
}

// The note readers of a check, made once.
struct CheckReaders {
  TDBNotaCap chapter;
  // Null unless the NotesModule option is on; CheckDatabase tests the pointer before it uses it.
  std::unique_ptr<TDBNotaNX_Lzw> explanatory;
  TNotaDesc descNotes;
  TNotaIva iva;
  TNotaIE ie;
  std::unique_ptr<TDBNotaApic> apic;
  std::unique_ptr<TDBNotaTarifaEsp> special;
  TNotaFranquicia franchise;
  TDBNotaRegComExp regComExp;
  TNotaRegCom regCom;
  TNotaDer duties;
  TNotaCodExt extended;
  TNotaDump dump;
  // Silent look-ups of single numbers behind the loaders that succeed
  // when any one note is found.
  TDBNotaIva ivaSpain;
  TDBNotaIESpain ieSpain;
  std::unique_ptr<TDBNotaIGIC> igic;
  std::unique_ptr<TDBNotaIECan> ieCan;
  TDBNotaDerSpain dutyNotes;
  TDBNotaE ceTexts;

  // `canary` must have the value later passed to CheckDuty: `apic`, `special`, `igic` and `ieCan`
  // stay null without it, and CheckDuty relies on its own flag alone before it dereferences them.
  explicit CheckReaders(bool canary) {
    if (AppVelorOptions().NotesModule) explanatory = std::make_unique<TDBNotaNX_Lzw>();
    if (canary) {
      apic = std::make_unique<TDBNotaApic>();
      special = std::make_unique<TDBNotaTarifaEsp>();
      igic = std::make_unique<TDBNotaIGIC>();
      ieCan = std::make_unique<TDBNotaIECan>();
      igic->ShowErrors = ieCan->ShowErrors = false;
    }
    ivaSpain.ShowErrors = ieSpain.ShowErrors = dutyNotes.ShowErrors = false;
    ceTexts.ShowErrors = false;
  }
};

// An empty list counts as found; the search ends at the first number that `find` misses.
bool AllFound(const foundation::XListInt& numbers, const std::function<bool(int)>& find) {
  for (std::int32_t i = 0; i < numbers.Count(); ++i)
    if (!find(numbers.Get(i))) return false;
  return true;
}

// Exact look-up on key 0 of the text stored under "@CE" plus the code: item "1234" is sought as
// "@CE1234".
bool HasCeText(TDBNotaE& record, const std::string& item) {
  dblayer::TDB* db = record.DB();
  db->SelectKey(0);
  db->SetKeyStr("@CE" + item);
  return record.ReadRecord(dblayer::kModeEqual);
}

// The checks of one code's duty record.
void CheckDuty(CheckReaders& r, const DutyDecoded& record, int chapter, bool canary,
               bool extended) {
  const TDutyFields& f = record.Fields;
  // An empty unit passes. The length is tested before the characters, so index 0 is sure to exist.
  if (!f.Unit.empty()) {
    if (f.Unit.size() != 2) Fault("Longitud Unidad<>2");
    if (f.Unit != "--" && !(f.Unit[0] >= 'A' && f.Unit[0] <= 'Z'))
      Fault(ANSI("Unidad no es ni \"--\" ni Mayúsculas"));
  }
  if (!f.DumpText.empty() && !r.dump.Load(record, nullptr))
    Fault("No se puede leer la nota de DUMPING");
  // Both tests are needed: with notes 3 and 7 named and only 3 on file, Load succeeds but AllFound
  // does not, and the fault is raised.
  if (record.NotasIVA.Count() > 0) {
    const bool loaded = r.iva.Load(record);
    const bool all = AllFound(record.NotasIVA, [&](int n) {
      return canary ? r.igic->FindNota(n) : r.ivaSpain.FindNota(n);
    });
    if (!loaded || !all) Fault("No se puede leer la nota de IVA");
  }
  if (record.NotasIE.Count() > 0) {
    const bool loaded = r.ie.Load(record);
    const bool all = AllFound(record.NotasIE, [&](int n) {
      return canary ? r.ieCan->FindNota(n) : r.ieSpain.FindNota(n);
    });
    if (!loaded || !all) Fault("No se puede leer la nota de IIEE");
  }
  // `canary` stands first because `apic` is null without it; number 0 means that the record names
  // no APIC note.
  if (canary && f.ApicNote != 0 && !r.apic->FindNotaCap(chapter, f.ApicNote))
    Fault("No se puede leer la nota de APIC");
  if (f.Franchise && !r.franchise.Load(record)) Fault("No se puede leer la nota de Franquicias");
  for (std::int32_t i = 0; i < record.NotasRegComExp.Count(); ++i)
    if (!r.regComExp.FindNotaCap(chapter, record.NotasRegComExp.Get(i)))
      Fault(ANSI("No se puede leer la nota de Régimen de Comercio EX"));

  // Serves the trade-regime notes and the duty notes alike, both found by chapter and number
  // together.
  const auto duty_note = [&](int n) { return r.dutyNotes.FindDerNota(chapter, n); };
  for (int g = 0; g < kOriginGroupCount; ++g) {
    const TVaskOrig& group = record.Group(g);
    if (canary && group.AiemNote != 0 && !r.special->FindNotaCap(chapter, group.AiemNote))
      Fault("No se puede leer la nota de Tarifa Especial");
    if (group.NotasRegCom.Count() > 0) {
      const bool loaded = r.regCom.Load(record, g);
      if (!loaded || !AllFound(group.NotasRegCom, duty_note))
        Fault(ANSI("No se puede leer la nota de Régimen de Comercio IM"));
    }
    // Only group 0 has its AIEM text checked, while the AIEM note above is looked up for every
    // group.
    if (g == 0 && canary && !IsValidDutyText(group.Aiem))
      Fault("AIEM No es un derecho.\rPartida " + std::string(f.DottedCode) + "\r" + group.Aiem);
    for (const TVaskDerFull* full : group.All()) {
      const TVaskDer& entry = full->Der();
      if (entry.Notas().Count() > 0) {
        const bool loaded = r.duties.Load(record, entry, false);
        if (!loaded || !AllFound(entry.Notas(), duty_note))
          Fault("No se puede leer la nota de Derechos");
      }
      // `ok` starts as the loader's result and ends the loop at the first code without a "@CE"
      // text. An entry that loads with no codes passes.
      if (extended && HasCodigosAdicionalesExt(record, entry, 0)) {
        bool ok = r.extended.LoadForEntry(record, entry);
        for (std::int32_t i = 0; ok && i < r.extended.Codes().Count(); ++i)
          ok = HasCeText(r.ceTexts, r.extended.Codes().GetStr(i));
        if (!ok) Fault(ANSI("No se puede leer la nota de Códigos Adicionales Extendidos"));
      }
    }
  }
}

}  // namespace

void WalkDatabase(const char* start_key, bool with_duties) {
  TDesc desc;
  TDBDer der;
  // A null or unreadable start ends here, before the window and the clock, so no time box appears
  // either.
  if (!start_key || !desc.ReadCode(start_key)) return;
  const std::uint64_t start = ui::Platform().TickCount();
  auto progress = MakeProgress(with_duties ? "Check Textos+Derechos" : "Check Textos");
  for (;;) {
    if (progress->Cancelled()) break;
    const char* shown = desc.Line().code;
    // The duty record is read only for full codes, and when found its own dotted code is shown
    // instead. `shown` points into `desc` or `der`, so it must be used before the next read.
    if (with_duties && IsFullCodeKey(desc.Key()) && der.FindKey(desc.Key()))
      shown = der.Fields().DottedCode;
    progress->SetText(0, shown);
    // The start line was read through key CODE. ReadNextFrom returns to the line by its offset on
    // key REF, which makes the step follow document order.
    if (!desc.ReadNextFrom(static_cast<std::uint32_t>(desc.Line().id))) break;
  }
  progress.reset();
  ShowElapsed(start);
}

void CheckDatabase(bool extended, const char* start_key, std::string& stop_key) {
  // Set before any read, so the caller gets the start key back when the start line cannot be read,
  // and an empty string for a null key.
  stop_key = start_key ? KeyText(start_key) : std::string();
  // Must stand before `desc`: a description copies the ShowErrors default when it is created, so
  // in the other order `desc` would keep the former setting.
  DescErrorsOff errors_off;
  TDesc desc;
  TDBDer der;
  foundation::TString report;
  const bool canary = IsCanaryMode();
  {
    std::unique_ptr<foundation::TProgress> progress;
    if (start_key && desc.ReadCode(start_key)) {
      const std::uint64_t start = ui::Platform().TickCount();
      progress = MakeProgress(std::string(extended ? "Check 3 (con" : "Check 2 (sin") +
                              " codigos adicionales extendidos)");
      // Made outside the try block, so an exception from creating a reader goes to the caller and
      // not into the error report.
      CheckReaders readers(canary);
      // With -1 the first line counts as a new chapter and heading wherever the run starts.
      int last_chapter = -1, last_heading = -1;
      // Stays true for Cancel, chapter 99 and the end of the table; a fault or a missing chapter
      // note clears it and so suppresses the time box.
      bool timed = true;
      for (;;) {
        // Taken before the Cancel test, so a cancelled run returns the key of the first line not
        // yet checked.
        stop_key = KeyText(desc.Key());
        if (progress->Cancelled()) break;
        // A copy, made outside the try block, because the handler needs it after `desc` may have
        // changed. A failure in ReadNextFrom is thus reported under the line just checked.
        const std::string code = desc.Line().code;
        try {
          progress->SetText(0, code.c_str());
          int chapter = 0, heading = 0;
          KeyChapterHeading(desc.Key(), chapter, heading);
          // Chapter 99 itself is not checked: the run ends on its first line, whose key is then in
          // `stop_key`.
          if (chapter == 99) break;
          const bool new_chapter = chapter != last_chapter;
          if (new_chapter && !readers.chapter.FindCapOfKey(desc.Key())) {
            timed = false;
            break;
          }
          // Looked up only when the heading changes, not for each line below it. The chapter is
          // compared too, so a heading number that recurs in the next chapter still counts as new.
          if (readers.explanatory && (new_chapter || heading != last_heading) &&
              !readers.explanatory->FindCode(desc.Key()))
            Fault("No se puede leer la nota Explicativa");
          last_chapter = chapter;
          last_heading = heading;
          const foundation::XListInt& notes = desc.Notas();
          for (std::int32_t i = notes.Count() - 1; i >= 0; --i)
            if (!readers.descNotes.FindNota(notes.Get(i)))
              Fault(ANSI("No se puede leer la nota de información Adicional"));
          // A full code without a duty record is passed over without a fault.
          if (IsFullCodeKey(desc.Key()) && der.FindKey(desc.Key()))
            CheckDuty(readers, der.Decoded(), chapter, canary, extended);
          if (!desc.ReadNextFrom(static_cast<std::uint32_t>(desc.Line().id))) break;
        } catch (const std::exception& e) {
          const std::string text = e.what();
          progress.reset();
          foundation::InfoBoxFmt(ANSI("Excepción").c_str(), "%s\r%s", {code.c_str(), text.c_str()});
          // Only filled here; it is shown at the end of the function, once the window and the
          // readers are gone.
          report.SetStr(std::string(ANSI("Código: ")) + code + ANSI("\rExcepción: ") + text);
          timed = false;
          break;
        }
      }
      progress.reset();
      if (timed) ShowElapsed(start);
    }
  }
  if (report.Length() > 0) report.ShowInfo("Errores");
}

}  // namespace velor::tariff
