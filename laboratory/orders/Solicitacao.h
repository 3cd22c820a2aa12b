#pragma once
// A lens order as the lens-order form keeps it: the figures it derives from
// what is typed, the event type of a save, and the save itself (the OS, its
// event and, when it reaches the store's check, the requester's notice) in
// one transaction.
#include "platform/db/Connection.h"
#include "platform/db/Currency.h"

#include <QDate>
#include <QList>
#include <QString>
#include <array>
#include <optional>

namespace lab {

// ------------------------------------------------------------ measures
// A typed measure in hundredths: empty is 0; a number with a decimal comma
// or point and at most two decimals ("31,5", "31.5", "-2"); anything else is
// not a number (nothing).
std::optional<qint64> MedidaDigitada(const QString& texto);
// The range of a D. N. P (the distance from the nose's bridge to one pupil),
// in hundredths of a millimetre: what any face measures, with room to spare.
inline constexpr qint64 DNPMinima = 1500;
inline constexpr qint64 DNPMaxima = 4500;
// A typed D. N. P in hundredths: empty is 0 (not measured); a number of
// millimetres between DNPMinima and DNPMaxima; anything else (a word, a
// figure no face has) is not a D. N. P (nothing).
std::optional<qint64> DNPDigitada(const QString& texto);
// DP. = far D. N. P of the right eye + of the left eye; nothing when either
// is not a D. N. P.
std::optional<qint64> DistanciaPupilar(const QString& odlDP, const QString& oelDP);
// D. BLOCO = PONTE + AM. + AH. - DP. + 2, in hundredths.
qint64 DiametroBloco(qint64 ponte, qint64 am, qint64 ah, qint64 dp);
// A decimal edit's value in hundredths.
qint64 Centesimos(double valor);

// ------------------------------------------------------------ products
// A mark-up: revenue over cost, cut (not rounded) to two decimals. A missing
// cost counts 1; a zero cost has no mark-up (nothing).
std::optional<Currency> Markup(Currency receita, const std::optional<Currency>& custo);
// "2,37%", or "N/D" when there is no mark-up.
QString TextoMarkup(const std::optional<Currency>& markup);

// ------------------------------------------------------------ steps
// One step the OS may be sent to, as the footer's combo lists it.
struct PassoOS {
    qint64 idWorkflowAtividade = 0;
    QString dsCentro;
    bool flAnterior = false;
    bool flAtual = false;
    bool flSeguinte = false;
    int idAtividade = 0;
    int nnOrdem = 0;
};

// The steps of an existing OS's workflow (its own store's), in order.
QList<PassoOS> PassosDaOS(db::Connection& conn, qint64 idOS);
// The one step a new OS of the store starts at (none when the store has no workflow).
QList<PassoOS> PassoInicial(db::Connection& conn, qint64 idLoja);

// The event type of a save that sends the OS to `destino`, `primeira` and
// `ultima` being the first and last steps of the workflow of the OS's store:
// first step 1, last step 6, the next step 3, the previous one 4, the current
// one of an existing OS 7. A step further away is an advance (3) when it comes
// after the current one and a return (4) when before; 0 when the step is not
// among `passos` or there is no current step to compare with.
int TipoEvento(const QList<PassoOS>& passos, qint64 destino, qint64 primeira, qint64 ultima,
               bool existente);

// ------------------------------------------------------------ lens-type pictures
// The registration of the lens-type pictures a new order chooses from.
inline const QString CadastroImagemTipoLente = QStringLiteral("TfrmCadImagemTipoLente");
// Whether there is at least one picture to choose.
bool HaImagemTipoLente(db::Connection& conn);

// ------------------------------------------------------------ the save
// The product groups whose sale lines an order names as frame and as lenses.
inline const QList<int> GruposArmacao = {1, 4};
inline const QList<int> GruposLente = {2};

// One OS with everything the form shows and the printout prints: its
// sale, customer, doctor, store (CNPJ formatted) and lens picture. Binds :idOS.
QString SqlSolicitacao();

struct SolicitacaoLentes {
    qint64 idOS = 0; // 0: a new OS
    qint64 idVenda = 0;
    qint64 idLojaOS = 0; // the OS's store (a new OS: the sale's)
    qint64 idUsuarioSolicita = 0;
    qint64 idMedico = 0;
    qint64 idArmacao = 0; // sale lines; 0 for none
    qint64 idLente = 0;
    qint64 idImagemLente = 0;
    QString nmPaciente;
    QString nnNFE;
    QDate dtConsulta;
    QDate dtPrevisao;
    // OD/OE far, then OD/OE near; esférico, cilíndrico, eixo, D. N. P each.
    std::array<QString, 16> receita;
    qint64 adicao = 0; // hundredths
    // Ponte, AM, AH, AV, DP, CO, ALT, D. BLOCO in hundredths.
    std::array<qint64, 8> medidas{};
    QString dsObservacao;
};

// The names of the prescription and measure parameters, in the order of the
// arrays above.
extern const std::array<QString, 16> CamposReceita;
extern const std::array<QString, 8> CamposMedidas;

struct PassoGravacao {
    QList<PassoOS> passos; // the step rows the form offered
    qint64 destino = 0;    // the step chosen
    qint64 origem = 0;     // the OS's step when the form loaded it (0 for a new OS)
    QString dsEvento;      // what the user says was done
};

// Writes the OS (new or changed) at the chosen step, its event from the
// origin to the destination, and, when the OS arrives at the store's check
// (activity 4) from elsewhere, a notice to its requester; all in one
// transaction. The event's type comes from the workflow of the OS's store.
// Any refusal throws db::Recusa and leaves nothing written. Returns the OS.
qint64 GravaSolicitacao(db::Connection& conn, const SolicitacaoLentes& s,
                        const PassoGravacao& passo, qint64 idLojaUsuario, qint64 idUsuario);

} // namespace lab
