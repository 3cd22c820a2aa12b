#pragma once
#include "BuscaPorTexto.h"
#include "LocalizaPor.h"
#include "ufrmCad.h"
#include "platform/db/Query.h"
#include "platform/db/StoredProc.h"

class DBGrid;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class TAbaLinhas;

// The standard registration form: a list tab over one query and a data tab
// with the fields of the selected record, written through an insert, an
// update and a delete procedure. The base owns the whole flow; a derived form
// fills the nine hooks and declares its search options.
//
// A derived form, in its constructor: setWindowTitle("Cadastro de ..."); the
// procedure names (SPI/SPU/SPD.setProcedureName); the search options
// (Localiza.Adiciona(title, column[, TipoLocaliza])); the operation codes of
// its buttons (setTagInclui/Altera/Exclui) and of the form itself (setTag);
// its fields laid out on tbsDados. Then the hooks: MontaQry calls MontaLista
// (or builds QRY from FiltraPelaChave/CondicaoLocaliza/LimiteLista), SetVisible
// adds grid columns, SetInsert/SetUpdate/SetDelete fill the procedures'
// parameters, SetKey reads the new key, SetFields fills the fields from QRY
// (called only when QRY has rows), Foco focuses the first field.
//
// A document (a header with lines, saved as one) adds: ValidaGravacao for its
// checks; its line pages (TAbaLinhas, through AdicionaAbaLinhas), which the
// base fills for each record and writes with it; GravaDetalhes for anything
// else written with the header; and Documento = true, so a save that fails
// keeps the form editing with nothing written.
class TfrmCad_SP : public TfrmCad, public IBuscaPorTexto {
    Q_OBJECT
public:
    explicit TfrmCad_SP(QWidget* parent = nullptr);

    db::Query* QRY;
    db::StoredProc SPI;
    db::StoredProc SPU;
    db::StoredProc SPD;
    QTabWidget* PGC;
    QWidget* tbsLista;
    QWidget* tbsDados; // derived forms lay out their fields on it
    DBGrid* dbg;
    QFrame* PNL;
    QLabel* Label1;
    QComboBox* cmbLocalizaPor;
    QLabel* Label2;
    QLineEdit* EdtTextoLocaliza;
    QToolButton* BtnLocaliza;
    QFrame* pnlBaixo;
    QPushButton* btnOK;

    // What the status bar says after a save.
    static inline const QString MsgRegistroGravado =
            QStringLiteral("Registro gravado com sucesso!");

    int ChaveID = 0;
    bool Consulta = false;   // look-up only (set by FormShow from the form's Tag, or preset)
    bool Secundaria = false; // pick mode, set by the caller before showing the form

    // Hooks, in this order; empty in the base.
    virtual void MontaQry(bool PreencherCampos);
    virtual void RetornaDados();
    virtual void SetVisible();
    virtual void SetInsert();
    virtual void SetUpdate();
    virtual void SetDelete();
    virtual void SetKey();
    virtual void SetFields();
    virtual void Foco();

    // Checks of the data tab before the save opens its transaction, for an
    // insert or an edit; false (after telling the user, e.g. with Recusa)
    // keeps the form as it is.
    virtual bool ValidaGravacao();
    // Writes what is saved with the record, in the save's transaction, after
    // the record's own procedure (ChaveID holds the new key on an insert). The
    // base writes the lines its line pages hold in memory. False (after
    // telling the user) or an exception: nothing of the save is written.
    virtual bool GravaDetalhes();

    // Every save runs in one transaction: the record's procedure, then
    // GravaDetalhes; a refusal (@Retorno -1) or an error writes nothing. A
    // document then stays in its insert or edit state, so the user corrects
    // and saves again; a plain registration goes back to the list as always.
    bool Documento = false;
    // The lookups (RetornaDados) are filled again whenever the data tab shows
    // another record, for forms whose lookups depend on the record.
    bool RetornaDadosAoMudar = false;
    // Line pages of the record: filled from the record shown, held in memory
    // while it is inserted or edited and written by the save.
    void AdicionaAbaLinhas(TAbaLinhas* aba);
    const QList<TAbaLinhas*>& AbasLinhas() const { return m_abasLinhas; }
    // For GravaDetalhes: refuses the save with `mensagem`, shown (error icon)
    // once the transaction is rolled back. Always false.
    bool RecusaGravacao(const QString& mensagem);

    // Handlers (derived forms may replace them and call these).
    void tbtIncluiClick() override;
    void tbtAlteraClick() override;
    void tbtCancelaClick() override;
    void tbtGravaClick() override;
    void tbtExcluiClick() override;
    virtual void tbsListaShow();
    virtual void tbsDadosShow();
    virtual void dbgDblClick();
    virtual void dbgKeyDown(QKeyEvent* e);
    virtual void btnLocalizaClick();
    virtual bool PGCChanging(int novaPagina);
    virtual void btnOKClick();

    // Whether the form shows the look-up layout (pick mode without the form's code).
    bool ModoLocalizar() const { return m_modoLocalizar; }
    // QRY open with at least one row.
    bool TemRegistros() const;
    // TemRegistros, or "Nenhum registro selecionado!" (before an edit or a
    // delete: with no row, the key would be the one of a record shown before).
    bool ExigeRegistro();

    // The list's search ("Localizar por", the text, the button).
    QStringList OpcoesDeBusca() const override;
    bool BuscaComoTexto(int opcao) const override;
    void Busca(int opcao, const QString& texto) override;
    int Encontrados() const override;

protected:
    void FormShow() override;

    // ---- helpers for MontaQry
    // Search options of cmbLocalizaPor; declare them in the constructor.
    LocalizaPor Localiza;
    // Builds the list query in the house pattern: `select` (columns and FROM,
    // joins included) + "WHERE 1 = 1" + `filtro` (fixed conditions, may be
    // empty); the row of ChaveID alone while inserting, editing or when
    // PreencherCampos; the chosen search condition while locating; ORDER BY
    // `ordem`; the first LinhasLista rows outside a search.
    void MontaLista(const QString& select, const QString& colunaChave, const QString& ordem,
                    bool PreencherCampos, const QString& filtro = {});
    // The pieces MontaLista is made of, for queries that need their own shape.
    bool FiltraPelaChave(bool PreencherCampos) const;
    QString CondicaoLocaliza();  // "AND ..." with the typed text bound, or empty
    QString LimiteLista() const; // " LIMIT <LinhasLista>", or empty while locating
    // Whether a row of `tabela` other than the one being changed holds `valor`
    // in `coluna` (a duplicate test before saving). Table and columns are
    // names from the code, never from input.
    bool ExisteEmOutro(const QString& tabela, const QString& coluna, const QVariant& valor,
                       const QString& colunaChave) const;
    // How many rows the list shows outside a search.
    int LinhasLista = 100;

    // ---- shared steps of the flows
    void ReabreLista(bool PreencherCampos);
    // The write of an insert or update (SetInsert/SPI/SetKey or SetUpdate/SPU,
    // then GravaDetalhes) in one transaction, with the failure messages. True
    // when everything was written; otherwise nothing was and ChaveID is back.
    bool GravaRegistro();
    // Fills the data tab for the operation in progress: the lookups when they
    // follow the record, the fields (Limpa on an insert, SetFields otherwise),
    // and the line pages.
    void PreencheRegistro();
    // The line pages forget what was not written and show the record's lines.
    void RecarregaLinhas();
    // Asks, then deletes (SetDelete/SPD). True when the procedure reported success.
    bool ExcluiRegistro();
    // The permission that guards a write, checked again where the write happens.
    bool AutorizaEscrita(TOperacao op);
    // After a completed save: the data tab's state (disabled here).
    virtual void AjustaAbasAposGravar();
    // Loads the lookups and the grid columns after the first query.
    virtual void CarregaAuxiliares();
    void MostraAbaDados();

private:
    void montaTela();
    bool m_modoLocalizar = false;
    QList<TAbaLinhas*> m_abasLinhas;
    QString m_falhaGravacao;
};
