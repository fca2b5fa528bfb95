import { useEffect, type MouseEvent, type ReactNode } from "react";

interface Props {
  base: "error-dialog" | "settings-dialog" | "about-dialog";
  title: string;
  footer: ReactNode;
  children: ReactNode;
  // Escape and a click on the backdrop itself.
  onDismiss: () => void;
  role?: "dialog" | "alertdialog";
  panelClass?: string;
}

// The frame the three dialogs share: a backdrop centring a panel with a
// header, a content area and a footer.
export function DialogFrame({ base, title, footer, children, onDismiss, role = "dialog", panelClass }: Props) {
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") onDismiss();
    };
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  }, [onDismiss]);

  const onBackdropClick = (event: MouseEvent) => {
    if (event.target === event.currentTarget) onDismiss();
  };

  return (
    <div className={`${base}-backdrop`} onClick={onBackdropClick}>
      <div className={panelClass ? `${base} ${panelClass}` : base} role={role} aria-modal="true" aria-label={title}>
        <div className={`${base}-header`}>
          <h2>{title}</h2>
        </div>
        <div className={`${base}-content`}>{children}</div>
        <div className={`${base}-footer`}>{footer}</div>
      </div>
    </div>
  );
}
