import { useEffect, useRef, useState } from "react";
import { getVersion, invoke } from "../bridge";
import { textOf } from "../errors";
import { DialogFrame } from "./DialogFrame";

interface Props {
  isOpen: boolean;
  onClose: () => void;
}

const ICON_URL = `${import.meta.env.BASE_URL}icon.png`;

export function AboutDialog({ isOpen, onClose }: Props) {
  const [acknowledgments, setAcknowledgments] = useState<string | null>(null);
  const [acknowledgmentsError, setAcknowledgmentsError] = useState<string | null>(null);
  const [showAcknowledgments, setShowAcknowledgments] = useState(false);
  const [version, setVersion] = useState("");
  // The acknowledgments are asked for once; a reply still on its way counts.
  const acknowledgmentsAsked = useRef(false);

  useEffect(() => {
    if (!isOpen) return;
    if (version === "") getVersion().then(setVersion, () => undefined);
    if (!acknowledgmentsAsked.current) {
      acknowledgmentsAsked.current = true;
      invoke<string>("get_acknowledgments").then(setAcknowledgments, (failure) =>
        setAcknowledgmentsError(textOf(failure)),
      );
    }
    // The version is asked for only while it is unknown, not on its change.
  }, [isOpen]);

  if (!isOpen) return null;

  if (showAcknowledgments) {
    const back = () => setShowAcknowledgments(false);
    let body;
    if (acknowledgmentsError !== null) body = <p className="acknowledgments-error">{acknowledgmentsError}</p>;
    else if (acknowledgments !== null) body = <pre className="acknowledgments-text">{acknowledgments}</pre>;
    else body = <p className="acknowledgments-loading">Loading...</p>;
    return (
      <DialogFrame
        base="about-dialog"
        panelClass="about-dialog-expanded"
        title="Acknowledgments"
        onDismiss={back}
        footer={
          <button type="button" className="btn btn-secondary" onClick={back}>
            Back
          </button>
        }
      >
        <div className="acknowledgments-view">{body}</div>
      </DialogFrame>
    );
  }

  return (
    <DialogFrame
      base="about-dialog"
      title="About Tavlore"
      onDismiss={onClose}
      footer={
        <button type="button" className="btn btn-secondary" onClick={onClose}>
          Close
        </button>
      }
    >
      <div className="about-info">
        <div className="about-logo">
          <img src={ICON_URL} alt="Tavlore" />
        </div>
        <h3 className="about-app-name">Tavlore</h3>
        {version !== "" && <p className="about-version">Version {version}</p>}
        <p className="about-description">Markdown and Word document converter</p>
        <p className="about-notice">© 2026 The Tavlore developers</p>
        <button type="button" className="btn btn-link" onClick={() => setShowAcknowledgments(true)}>
          View Open Source Acknowledgments
        </button>
      </div>
    </DialogFrame>
  );
}
