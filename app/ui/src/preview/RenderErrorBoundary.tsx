import { Component, type ErrorInfo, type ReactNode } from "react";
import { invoke } from "../bridge";

interface Props {
  resetKey: unknown;
  fileExtension: string | null | undefined;
  inputSizeBytes: number | undefined;
  children: ReactNode;
}

interface State {
  hasError: boolean;
  lastResetKey?: unknown;
}

function errorText(thrown: unknown): string {
  const message = (thrown as { message?: unknown } | null)?.message;
  return typeof message === "string" && message !== "" ? message : String(thrown);
}

function stackText(thrown: unknown, info: ErrorInfo): string {
  const stack = (thrown as { stack?: unknown } | null)?.stack;
  if (typeof stack === "string" && stack !== "") return stack;
  return info.componentStack || "";
}

// Shows a message in place of a document that cannot be displayed and reports
// the failure once; another document clears it.
export class RenderErrorBoundary extends Component<Props, State> {
  state: State = { hasError: false };
  private reportedFor: { key: unknown } | null = null;

  static getDerivedStateFromProps(props: Props, state: State): Partial<State> | null {
    if (props.resetKey !== state.lastResetKey) return { hasError: false, lastResetKey: props.resetKey };
    return null;
  }

  static getDerivedStateFromError(): Partial<State> {
    return { hasError: true };
  }

  componentDidCatch(thrown: unknown, info: ErrorInfo) {
    if (this.reportedFor && this.reportedFor.key === this.props.resetKey) return;
    this.reportedFor = { key: this.props.resetKey };
    invoke("track_render_failed", {
      error: errorText(thrown),
      stack: stackText(thrown, info),
      fileExtension: this.props.fileExtension ?? null,
      inputSizeBytes: this.props.inputSizeBytes ?? null,
    }).catch(() => undefined);
  }

  render() {
    if (!this.state.hasError) return this.props.children;
    return (
      <div className="render-error">
        <p className="render-error-title">Couldn't display preview</p>
        <p className="render-error-hint">You can still save the document as Markdown or Word.</p>
      </div>
    );
  }
}
