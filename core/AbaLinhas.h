#pragma once
#include "platform/db/StoredProc.h"

#include <QColor>
#include <QList>
#include <QVariantMap>
#include <QWidget>
#include <functional>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TfrmSimples;

// A page of the lines that belong to the record a form shows: the items of a
// document, the rates of a state. A list filled by a query keyed by the
// record, entry fields that the form lays out in `pnlCampos`, and "Adicionar".
//
// While the record is being inserted or edited (Acumula) the lines live in
// memory and the form's save writes them together with the record, inside its
// transaction; a save that fails keeps them, so the next try writes them once.
// Otherwise each change is written at once through the page's procedures.
// Del removes the selected line; Enter brings it into the entry fields, and
// "Adicionar" then puts it back changed.
class TAbaLinhas : public QWidget {
    Q_OBJECT
public:
    // One line: column name -> value. Names are matched without case, as
    // the engines name a query's columns differently.
    class Linha {
    public:
        QVariant value(const QString& campo) const { return m_valores.value(campo.toLower()); }
        void set(const QString& campo, const QVariant& valor) {
            m_valores.insert(campo.toLower(), valor);
        }
        bool contains(const QString& campo) const { return m_valores.contains(campo.toLower()); }

    private:
        QVariantMap m_valores;
    };

    struct Coluna {
        QString campo;
        QString titulo;
        int largura = 100;
        // How the value is shown; the plain text when empty.
        std::function<QString(const QVariant&)> formato;
        Qt::Alignment alinhamento = Qt::AlignLeft | Qt::AlignVCenter;
        // How the line shows in this column, when the text needs more of the
        // line than the column's value; in place of formato.
        std::function<QString(const Linha&)> formatoLinha = {};
    };

    struct Config {
        QString nomeLista = QStringLiteral("lsvLinhas"); // object names
        QString nomeAdicionar = QStringLiteral("btnAdicionar");
        QList<Coluna> colunas;
        // The line's own key column; a line not yet written has none.
        QString colunaChave;
        // A click on a heading sorts the list by that column's values (numbers
        // as numbers, so 10 comes after 2); it opens sorted by the first.
        bool ordenavel = false;
        // Lines offered to be chosen (Oferece): each new one has a tick, and
        // only the ticked ones are written.
        bool marcavel = false;
        // Written lines carry a tick too, for the form's own actions on the
        // lines ticked (GravadasMarcadas); nothing is written for it.
        bool marcaGravadas = false;
        // The lines come only from the record and from Oferece (a plan the
        // form computes): Del and Enter leave them as they are.
        bool fixas = false;
        // The colour of a line's text; the list's own when none is given.
        std::function<QColor(const Linha&)> cor;
        // The lines of a record: the select with the one parameter :idDono.
        QString consulta;
        db::Connection* conexao = nullptr; // the main connection when null

        // The entry fields: read them into a line (false, after telling the
        // user, refuses it), show a line in them, empty them.
        std::function<bool(Linha&)> leCampos;
        std::function<void(const Linha&)> mostraCampos;
        std::function<void()> limpaCampos;

        // The procedures of one line; each answers @Retorno, -1 refused, and
        // the text shown then. An empty procedure name: lines cannot be
        // changed that way (no "Alterar": a written line is not brought back
        // into the fields).
        QString procInsere;
        std::function<void(db::StoredProc&, int idDono, const Linha&)> parametrosInsere;
        QString falhaInsere = QStringLiteral("Tentativa de Inserir falhou!");
        QString procAltera;
        std::function<void(db::StoredProc&, int idDono, const Linha&)> parametrosAltera;
        QString falhaAltera = QStringLiteral("Tentativa de Alterar falhou!");
        QString procExclui;
        std::function<void(db::StoredProc&, const Linha&)> parametrosExclui;
        QString falhaExclui = QStringLiteral("Tentativa de Excluir falhou!");
        QString perguntaExclui = QStringLiteral("Tem certeza que deseja remover ?");
        // The question naming the line, when a page asks it that way.
        std::function<QString(const Linha&)> perguntaExcluiLinha;
        // Del with no line selected: this text (the error icon when
        // semSelecaoErro), then the focus on the list.
        QString semSelecao = QStringLiteral("Nenhum registro selecionado!");
        bool semSelecaoErro = false;
        // A line of a record already saved is written at once; then, after
        // the list is read again, these run (the page's own follow-up).
        std::function<void()> aposInserir;
        std::function<void()> aposExcluir;
        // When set, a database error while writing a line at once is shown as
        // this text alone (error icon), the fields keeping what was typed.
        QString erroInsere;
    };

    TAbaLinhas(const Config& config, TfrmSimples* form, QWidget* parent = nullptr);

    QWidget* pnlCampos; // the form lays out its entry fields here
    QPushButton* btnAdicionar;
    QTreeWidget* lsvLinhas; // one item per line; its data is the line's index

    // Shows the lines of `idDono` (none for 0), forgetting what was not written.
    void Monta(int idDono);
    // While the record is being inserted or edited: these become the new
    // lines, in place of the new lines there were; on a page of ticked lines
    // they come unticked.
    void Oferece(const QList<Linha>& linhas);
    // The rows of an opened query as lines, its columns by name.
    static QList<Linha> LeLinhas(db::Query& q);
    // From now on changes stay in memory until GravaPendentes.
    void setAcumula(bool acumula) { m_acumula = acumula; }
    bool Acumula() const { return m_acumula; }
    // Writes what changed in memory as lines of `idDono`, inside the caller's
    // transaction: removals, changes, then new lines. False when a procedure
    // refused, with the text to show in UltimaFalha (the caller shows it after
    // rolling back); what is in memory stays as it was.
    bool GravaPendentes(int idDono);
    const QString& UltimaFalha() const { return m_ultimaFalha; }
    bool TemPendentes() const;

    int idDono() const { return m_idDono; }
    // The lines as the list shows them.
    const QList<Linha>& Linhas() const { return m_linhas; }
    // The new lines ticked, on a page of ticked lines.
    QList<Linha> Marcadas() const;
    // The written lines ticked, on a page whose written lines carry a tick.
    QList<Linha> GravadasMarcadas() const;

    void btnAdicionarClick();
    void ExcluiSelecionada();
    // While the record is being inserted or edited: every line goes (the
    // written ones at the save). Otherwise nothing: lines of a record shown
    // are removed one by one.
    void ExcluiTodas();
    void EditaSelecionada();
    // The line brought into the fields goes back untouched; "Adicionar" adds again.
    void DesisteEdicao() { m_editando = -1; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool executa(const QString& proc, const std::function<void(db::StoredProc&)>& parametros,
                 const QString& falha);
    bool gravaUma(const Linha& l, bool nova, int dono);
    int selecionada() const;
    void exibe();
    db::Connection* conexao() const;
    bool grava(int i) const { return !m_config.marcavel || m_marcadas[i]; }
    bool temMarca(int i) const {
        return m_estados[i] == EstadoLinha::Nova ? m_config.marcavel : m_config.marcaGravadas;
    }

    Config m_config;
    TfrmSimples* m_form;
    int m_idDono = 0;
    bool m_acumula = false;
    enum class EstadoLinha { Gravada, Nova, Alterada };
    QList<Linha> m_linhas;
    QList<EstadoLinha> m_estados; // beside m_linhas
    QList<bool> m_marcadas;       // beside m_linhas: ticked (new lines only)
    QList<Linha> m_excluidas;     // written lines removed in memory
    int m_editando = -1;          // line brought into the fields, -1 none
    QString m_ultimaFalha;
};
