#pragma once
// The "Anexos" page of the warranty request form: the request's files on the
// maker's portal, sent, deleted, viewed and downloaded from here. Transfers
// run while the window keeps painting, with a progress bar; a second upload,
// deletion or download asked for meanwhile is refused with the busy message.
#include "AnexosGarantia.h"

#include <QDateTime>
#include <QWidget>
#include <functional>

class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TAbaAnexosGarantia : public QWidget {
    Q_OBJECT
public:
    explicit TAbaAnexosGarantia(QWidget* parent = nullptr);

    // Columns of lvDocumentos.
    enum Coluna { cNome, cTamanho, cData, cUsuario };
    // Where an item keeps its idArquivo.
    static constexpr int PapelIdArquivo = Qt::UserRole + 1;

    QLabel* lblTitulo;
    QLabel* lblDica;
    QPushButton* btnAnexo;
    QPushButton* btnAnexoRemove;
    QTreeWidget* lvDocumentos;
    QMenu* pmnDocumentos;
    QProgressBar* pbTransferencia;
    bool FTPEmProcesso = false;

    // The request the page shows (0 while it is being inserted).
    int idSolicitacao() const { return m_idSolicitacao; }
    void setSolicitacao(int idSolicitacao);

    // Opens an address in a viewer window; the program's viewer by default.
    std::function<void(const QString&)> AbreVisualizador;
    // The portal the page talks to (the settings' by default).
    std::function<garantias::anexos::Portal()> CriaPortal;

    // Reloads the list from the database.
    void Lista();
    void btnAnexoClick();
    void btnAnexoRemoveClick();
    // Double-click (true) or F1 / "Visualizar".
    void Visualiza(bool duploClique);
    void Baixa();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // The current item after the selection checks, or nullptr after their message.
    QTreeWidgetItem* itemEscolhido(bool duploClique);
    bool ocupado();
    net::ProgressFn progresso();
    void fimTransferencia();
    garantias::Agente agente() const;
    int m_idSolicitacao = 0;
};
