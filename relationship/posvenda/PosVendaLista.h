#pragma once
// The sale list of the post-sale call centre: what its filters ask for and
// the query that answers it, and the colour of an instalment line.
#include <QDate>
#include <QList>
#include <optional>

namespace db {
class Query;
}

namespace posvenda {

// Post-sale statuses the program gives a meaning to.
inline constexpr int StatusConcluida = 2;
// A sale nobody called yet has no post-sale record and counts as this status.
inline constexpr int StatusPendente = 6;
// The status filter's entry for the finished calls without a final evaluation.
inline constexpr int StatusAtendidaSemFeedback = 66;

enum class FeedbackVendas { Todos, Positivo, Negativo, SemFeedback };

struct FiltroVendas {
    // Reminder mode: the sales of Lojas with a collection reminder due today;
    // every other filter is ignored.
    bool Lembretes = false;
    // The stores the list may show (the user's); none shows nothing.
    QList<int> Lojas;
    int idLoja = 0;
    int idUnidade = 0;
    bool SomenteAtendimento = false; // sales of a unit only
    int cdVenda = 0;
    int idStatus = 0;
    bool SomenteInsatisfacao = false;
    FeedbackVendas Feedback = FeedbackVendas::Todos;
    // Both or neither: the sale dates, whole days.
    std::optional<QDate> Inicio;
    std::optional<QDate> Fim;
};

// Sets the list query with its values bound: one row per sale of a natural
// person, newest first.
void MontaConsultaVendas(db::Query& q, const FiltroVendas& f);

enum class CorFatura { Padrao, Dispensada, Vencida, VenceHoje };
// An instalment waived (paid with 0) is grey whatever its dates; an unpaid one
// is red once due and gold on its due date.
CorFatura CorDaFatura(const QDate& vencimento, bool paga, bool dispensada, const QDate& hoje);

} // namespace posvenda
