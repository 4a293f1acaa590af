#include "viewer/ViewerCli.h"

#include "platform/IoError.h"
#include "rawbook/RawBook.h"
#include "rawbook/RawSummary.h"

#include <new>

#ifndef SATROVE_VERSION
#define SATROVE_VERSION "unknown"
#endif

namespace satrove {
namespace {

constexpr const char* kProgram = "epokar";

int Fail(std::ostream& err, const std::string& text) {
    err << kProgram << ": " << text << "\nSpróbuj „" << kProgram << " --help”.\n";
    return ViewerExitFailure;
}

} // namespace

bool IsViewerTextRequest(const std::vector<std::string>& args) {
    for (const std::string& arg : args)
        if (arg.size() > 1 && arg.front() == '-')
            return true;
    return false;
}

std::string ViewerUsage() {
    return std::string("Użycie: ") + kProgram + " [PLIK.raw]\n" + "       " + kProgram +
           " --summary PLIK.raw\n"
           "\n"
           "Epokar pokazuje dziennik pomiaru RTK w formacie RAW: mapę punktów i baz, oś czasu\n"
           "dni roboczych, wykresy satelitów, PDOP i dokładności, tabelę pomiarów i podsumowanie.\n"
           "Bez opcji otwiera okno (z podanym plikiem, jeśli go podano).\n"
           "\n"
           "Opcje:\n"
           "  --summary PLIK.raw  wypisuje podsumowanie pliku jako tekst; pierwszy wiersz:\n"
           "                      pomiary, dni robocze, bazy, pierwszy i ostatni czas\n"
           "  --help              wypisuje ten opis\n"
           "  --version           wypisuje nazwę i wersję programu\n"
           "\n"
           "Kody wyjścia --summary: 0 plik odczytany w całości, 1 plik ma nieczytelne wiersze\n"
           "(wypisane na standardowe wyjście błędów), 2 pliku nie można odczytać.\n";
}

int RunViewerText(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string file;
    bool summary = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            out << ViewerUsage();
            return ViewerExitSuccess;
        }
        if (arg == "--version") {
            out << kProgram << " " << SATROVE_VERSION << '\n';
            return ViewerExitSuccess;
        }
        if (arg == "--summary") {
            if (summary)
                return Fail(err, "opcja --summary podana dwa razy");
            if (i + 1 >= args.size())
                return Fail(err, "opcja --summary wymaga nazwy pliku RAW");
            summary = true;
            file = args[++i];
            continue;
        }
        if (arg.size() > 1 && arg.front() == '-')
            return Fail(err, "nieznana opcja " + arg);
        return Fail(err, "nadmiarowy argument " + arg);
    }
    if (!summary)
        return Fail(err, "brak opcji --summary");

    TRawBook book;
    std::string summaryText;
    try {
        ReadRawBook(file, book);
        summaryText = RawSummaryText(book, SummarizeRawBook(book, "p2", "k"));
    } catch (const IoError& e) {
        err << kProgram << ": nie można odczytać pliku " << file << ": " << e.Reason() << '\n';
        return ViewerExitFailure;
    } catch (const std::bad_alloc&) {
        err << kProgram << ": Brak pamięci przy odczycie pliku " << file << ".\n";
        return ViewerExitFailure;
    }
    out << summaryText;
    if (book.ProblemCount == 0)
        return ViewerExitSuccess;
    for (const RawProblem& p : book.Problems)
        err << file << ":" << p.Line << ": " << p.Reason << '\n';
    if (book.ProblemCount > static_cast<std::int64_t>(book.Problems.size()))
        err << file << ": oraz " << book.ProblemCount - static_cast<std::int64_t>(book.Problems.size())
            << " dalszych nieczytelnych wierszy\n";
    err << kProgram << ": nieczytelne wiersze: " << book.ProblemCount << '\n';
    return ViewerExitUnreadableLines;
}

} // namespace satrove
