#pragma once
#include "ufrmSimples.h"
#include "platform/db/Query.h"
#include "platform/db/StoredProc.h"

#include <QList>

class QCheckBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// Assigns the members of one list to the entries of another (operations to
// groups, users to groups...). Ticks change nothing until Gravar, which writes
// only the differences, all of them or none.
class TfrmCad_SubDetalhe : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmCad_SubDetalhe(QWidget* parent = nullptr);

    QTreeWidget* LsvGrupo;   // masters; item data (Qt::UserRole) = key
    QTreeWidget* lsvDetalhe; // members with check boxes; item data = key
    QPushButton* BtnGravar;
    QCheckBox* ChbSomenteSelecionados;
    QCheckBox* ChbMarcaDesmarcaTodos;
    QLabel* Label2;
    QLabel* lblGrupo; // captions above the two lists, for the derived form to word
    QLabel* lblDetalhe;
    db::Query* qryGrupo;
    db::Query* qrySubDetalhe;
    db::Query* qrySelecionadas;
    db::StoredProc spInsere;
    db::StoredProc spExclui;
    int OrdenarPelaColuna = 0;
    QString IdentificadorSubDetalhe;
    int idGrupo = 0;
    int idDetalhe = 0;
    QList<int> DetalheAntes;

    // Hooks, in this order.
    virtual void MontaGrupos();
    // Derived forms fill lsvDetalhe, then call this, which records the ticked keys.
    virtual void MontaSubDetalhes(bool SomenteSelecionadas);
    virtual void MontaQrySelecionados();
    virtual void SetInsert();
    virtual void SetDelete();

    virtual void BtnGravarClick();
    void LsvGrupoSelectItem();
    void ChbMarcaDesmarcaTodosClick();
    void lsvDetalheColumnClick(int coluna);

    // Helpers for the derived hooks: one master or member item (caption, key).
    QTreeWidgetItem* AdicionaGrupo(const QString& caption, int chave);
    QTreeWidgetItem* AdicionaDetalhe(const QString& caption, int chave, bool marcado);
    // The key of the selected master, 0 when none.
    int GrupoSelecionado() const;
    static int Chave(const QTreeWidgetItem* item);

protected:
    void FormShow() override;
    void FormKeyDown(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void pintaGrupos();
    void pintaDetalhe(QTreeWidgetItem* item);
};
