import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { getVersion, invoke } from "../bridge";
import { textOf } from "../errors";
import { DialogFrame } from "./DialogFrame";

export interface Settings {
  wrap_paragraphs: string;
  lists_style: string;
  indent_style: string;
  code_blocks_style: string;
  preserve_html: string;
  media_path: string;
  citation_style: string;
}

type RadioField = "wrap_paragraphs" | "lists_style" | "indent_style" | "code_blocks_style";

interface RadioSection {
  title: string;
  name: string;
  field: RadioField;
  choices: [value: string, label: string][];
}

const RADIO_SECTIONS: RadioSection[] = [
  {
    title: "Paragraphs",
    name: "wrap",
    field: "wrap_paragraphs",
    choices: [
      ["Disabled", "Keep paragraphs on single line"],
      ["Enabled", "Insert soft breaks at 80 characters"],
    ],
  },
  {
    title: "Lists",
    name: "lists",
    field: "lists_style",
    choices: [
      ["Loose", "Separate list items by empty line"],
      ["Tight", "No empty line between list items"],
    ],
  },
  {
    title: "Indentation",
    name: "indent",
    field: "indent_style",
    choices: [
      ["Standard", "Standard indentation (4 spaces)"],
      ["Compact", "Compact indentation (2 spaces)"],
    ],
  },
  {
    title: "Code Blocks",
    name: "code",
    field: "code_blocks_style",
    choices: [
      ["Tildes", "Format with tildes (~~~)"],
      ["Backticks", "Format with backticks (```)"],
    ],
  },
];

export const CITATION_STYLES: [value: string, label: string][] = [
  ["", "None"],
  ["apa", "APA (7th edition)"],
  ["ieee", "IEEE"],
  ["modern-language-association", "MLA (9th edition)"],
  ["vancouver", "Vancouver"],
  ["harvard-cite-them-right", "Harvard"],
  ["american-chemical-society", "ACS"],
  ["american-medical-association", "AMA"],
  ["iso-690-author-date", "ISO 690 (author-date)"],
];

interface Props {
  isOpen: boolean;
  onClose: () => void;
}

export function SettingsDialog({ isOpen, onClose }: Props) {
  const [settings, setSettings] = useState<Settings | null>(null);
  const [telemetryEnabled, setTelemetryEnabled] = useState(true);
  const [saving, setSaving] = useState(false);
  const [version, setVersion] = useState("");
  // The values last loaded from the store or saved to it.
  const stored = useRef<Settings | null>(null);

  // The dialog opens at once, on the values last stored (none the first
  // time: it shows that it is loading), and every opening loads the stored
  // values again, so changes that were cancelled do not survive.
  useLayoutEffect(() => {
    if (isOpen) setSettings(stored.current);
  }, [isOpen]);
  useEffect(() => {
    if (!isOpen) return;
    invoke<Settings>("get_settings").then(
      (loaded) => {
        stored.current = loaded;
        setSettings(loaded);
      },
      (failure) => console.error("Failed to load settings:", failure),
    );
    invoke<boolean>("get_telemetry_enabled").then(setTelemetryEnabled, (failure) =>
      console.error("Failed to load the usage data setting:", failure),
    );
    if (version === "") getVersion().then(setVersion, () => undefined);
    // The version is asked for only while it is unknown, not on its change.
  }, [isOpen]);

  if (!isOpen) return null;

  const update = (changes: Partial<Settings>) => setSettings({ ...settings!, ...changes });

  // The settings are stored first; the usage-data switch only after that.
  const save = async () => {
    if (!settings) return;
    setSaving(true);
    try {
      await invoke("save_settings", { settings });
      stored.current = settings;
      await invoke("set_telemetry_enabled", { enabled: telemetryEnabled });
      onClose();
    } catch (failure) {
      console.error("Failed to save settings:", failure);
      window.alert(`Failed to save settings: ${textOf(failure)}`);
    } finally {
      setSaving(false);
    }
  };

  const footer = (
    <>
      {version !== "" && <span className="settings-version">Version {version}</span>}
      <div className="settings-dialog-actions">
        <button type="button" className="btn btn-secondary" onClick={onClose}>
          Cancel
        </button>
        <button type="button" className="btn btn-primary" onClick={save} disabled={saving || !settings}>
          {saving ? "Saving..." : "Save"}
        </button>
      </div>
    </>
  );

  if (!settings) {
    return (
      <DialogFrame base="settings-dialog" title="Settings" footer={footer} onDismiss={onClose}>
        <p className="settings-loading">Loading...</p>
      </DialogFrame>
    );
  }

  return (
    <DialogFrame base="settings-dialog" title="Settings" footer={footer} onDismiss={onClose}>
      {RADIO_SECTIONS.map((section) => (
        <div className="settings-section" key={section.name}>
          <p className="settings-section-title">{section.title}</p>
          <div className="settings-radio-group">
            {section.choices.map(([value, label]) => (
              <label className="settings-radio-label" key={value}>
                <input
                  type="radio"
                  name={section.name}
                  value={value}
                  checked={settings[section.field] === value}
                  onChange={() => update({ [section.field]: value })}
                />
                {label}
              </label>
            ))}
          </div>
        </div>
      ))}
      <div className="settings-section">
        <label className="settings-checkbox-label">
          <input
            type="checkbox"
            checked={settings.preserve_html === "Enabled"}
            onChange={(event) => update({ preserve_html: event.target.checked ? "Enabled" : "Disabled" })}
          />
          Preserve HTML content
        </label>
      </div>
      <div className="settings-section">
        <div className="settings-input-group">
          <label className="settings-input-label" htmlFor="settings-media-path">
            Subdirectory for images
          </label>
          <input
            id="settings-media-path"
            className="settings-input"
            type="text"
            value={settings.media_path}
            onChange={(event) => update({ media_path: event.target.value })}
          />
        </div>
      </div>
      <div className="settings-section">
        <div className="settings-input-group">
          <label className="settings-input-label" htmlFor="settings-citation-style">
            Citation style
          </label>
          <select
            id="settings-citation-style"
            className="settings-select"
            value={settings.citation_style}
            onChange={(event) => update({ citation_style: event.target.value })}
          >
            {CITATION_STYLES.map(([value, label]) => (
              <option key={value} value={value}>
                {label}
              </option>
            ))}
          </select>
        </div>
      </div>
      <div className="settings-section">
        <label className="settings-checkbox-label">
          <input
            type="checkbox"
            checked={telemetryEnabled}
            onChange={(event) => setTelemetryEnabled(event.target.checked)}
          />
          Help improve Tavlore
        </label>
        <p className="settings-telemetry-text">
          Send anonymous usage data to help us improve the app. No personal data or document content is collected.
        </p>
      </div>
    </DialogFrame>
  );
}
